/**
 * @file lyra/client.hpp
 * @brief The C++ part of the interface: the `Ly::` operations, which take `std::function` callbacks,
 *        and the exported interface classes. Includes lyra/client.h.
 */
#ifndef LYRA_CLIENT_HPP
#define LYRA_CLIENT_HPP

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lyra/client.h"

/** The structure a context handle's type names; opaque: a ::lyContext handle is only ever passed back
 *  to the library. */
struct lyContext {};

/** @defgroup interfaces Exported C++ interfaces
 *  @brief The library's own interfaces between its parts, exported for C++ code built with the library.
 *
 *  These classes are how the library's parts see one another (the engine simulator and the tests are
 *  built against them); they are exported so that such code can link against the shared library. An
 *  application has no use for them: nothing in the public interface hands out an object of any of
 *  them, and a ::lyContext handle is not a pointer to an IContext (it points at the object's header;
 *  never cast it). Implementing one gives the library nothing, since no operation takes an
 *  implementation. Use the C operations and the `Ly::` forms; these may change between minor
 *  releases before 1.0.
 *  @{ */

/** The namespace of the library's classes. */
namespace Lyra {

class IInteractionObject;
class PropertyBag;
class PropertyPool;
class IScheduler;
class BinaryStream;
class IConnector;
class IInteractionLayer;
class ITransportLayer;
template <typename F>
struct CallbackHandler;

/** The library's logger: the environment is its only implementation, and writes each line to the
 *  targets of the logging model, as ::lyWriteLogMessage does. */
class LY_API ILogger {
public:
    /** Makes the interface part of an implementation. */
    ILogger();
    /** Copies the interface part. @param other the logger copied. */
    ILogger(const ILogger& other);
    /** Assigns the interface part. @param other the logger assigned. @return this logger. */
    ILogger& operator=(const ILogger& other);

    /** Writes one line. @param level its level; debug lines are dropped. @param scope its scope.
     *  @param message its text. */
    virtual void Log(LY_LOGLEVEL level, const std::string& scope, const std::string& message) const = 0;

    /** Log() at ::LY_LOGLEVEL_DEBUG (dropped). @param scope the scope. @param message the text. */
    void LogDebug(const std::string& scope, const std::string& message) const;
    /** Log() at ::LY_LOGLEVEL_INFO. @param scope the scope. @param message the text. */
    void LogInfo(const std::string& scope, const std::string& message) const;
    /** Log() at ::LY_LOGLEVEL_WARNING. @param scope the scope. @param message the text. */
    void LogWarning(const std::string& scope, const std::string& message) const;
    /** Log() at ::LY_LOGLEVEL_ERROR. @param scope the scope. @param message the text. */
    void LogError(const std::string& scope, const std::string& message) const;

protected:
    /** Never deleted through this interface. */
    ~ILogger() = default;
};

/** The client end of a context's connection to the engine: keeps a connection open, reports its state
 *  and carries framed payloads. ::lyEnableConnection, ::lyDisableConnection and the connection-state
 *  operations are made of it. */
class LY_API ITransportLayer {
public:
    /** Makes the interface part of an implementation. */
    ITransportLayer();
    /** Destroys an implementation through the interface. */
    virtual ~ITransportLayer();
    /** Assigns the interface part. @param other the layer assigned. @return this layer. */
    ITransportLayer& operator=(const ITransportLayer& other);

    /** Adds a connection-state handler. @param handler the handler. @return its ticket. */
    virtual int RegisterConnectionStateChangedHandler(
        const std::shared_ptr<CallbackHandler<void(LY_CONNECTIONSTATE)>>& handler) = 0;
    /** Removes a connection-state handler, waiting for a running call. @param ticket its ticket.
     *  @return whether it was registered. */
    virtual bool UnregisterConnectionStateChangedHandler(int ticket) = 0;
    /** Sets what opens connections. @param connector the connector. */
    virtual void SetConnector(const std::shared_ptr<IConnector>& connector) = 0;
    /** Starts connecting, in the background. */
    virtual void Start() = 0;
    /** Closes the connection and stops connecting. */
    virtual void Shutdown() = 0;
    /** @return whether a connection is up. */
    virtual bool IsConnected() const = 0;
    /** @return the connection's state. */
    virtual LY_CONNECTIONSTATE GetConnectionState() const = 0;
    /** Sets what receives each payload that arrives. @param handler the receiver. */
    virtual void SetDataReceivedHandler(const std::function<void(const BinaryStream&)>& handler) = 0;
    /** Sends one payload. @param stream the payload. @return whether it went out. */
    virtual bool Send(const BinaryStream& stream) = 0;
};

/** The context as its interaction objects see it. */
class LY_API IContext : public lyContext {
public:
    /** Makes the interface part of an implementation. */
    IContext();
    /** Copies the interface part. @param other the context copied. */
    IContext(const IContext& other);
    /** Assigns the interface part. @param other the context assigned. @return this context. */
    IContext& operator=(const IContext& other);

    /** Counts a new object of the context (and tracks it when tracking). @param object the object. */
    virtual void RegisterObject(IInteractionObject* object) = 0;
    /** Counts an object of the context gone. @param object the object. */
    virtual void UnregisterObject(IInteractionObject* object) = 0;
    /** @return the live objects; throws without tracking, as ::lyGetTrackedObjects reports. */
    virtual std::vector<std::shared_ptr<IInteractionObject>> GetTrackedObjects() const = 0;
    /** @return the connection. */
    virtual std::shared_ptr<ITransportLayer> GetTransportLayer() const = 0;
    /** @return the connection. */
    virtual std::shared_ptr<ITransportLayer> GetTransportLayer() = 0;
    /** @return the message traffic. */
    virtual std::shared_ptr<IInteractionLayer> GetInteractionLayer() const = 0;
    /** @return the message traffic. */
    virtual std::shared_ptr<IInteractionLayer> GetInteractionLayer() = 0;
    /** @return what opens the connections. */
    virtual std::shared_ptr<IConnector> GetConnector() = 0;
    /** @return a new, empty object bag of the context. */
    virtual std::shared_ptr<PropertyBag> CreatePropertyBag() = 0;
    /** @return the pool the context's properties come from. */
    virtual PropertyPool* GetPropertyPool() = 0;
    /** Makes an object of a kind from another's properties, as received messages are built.
     *  @param type the kind. @param source the object read. @return the new object. */
    virtual std::shared_ptr<IInteractionObject> CreateObject(LY_INTERACTIONOBJECTTYPE type,
                                                             const std::shared_ptr<IInteractionObject>& source) = 0;
    /** Runs the jobs waiting for the application, as ::lyPerformScheduledJobs does.
     *  @return false outside user-frame scheduling. */
    virtual bool PerformScheduledJobs() = 0;
    /** @return where the context's callbacks are run. */
    virtual std::shared_ptr<IScheduler> GetScheduler() = 0;

protected:
    /** Never deleted through this interface. */
    ~IContext() = default;
};

/** A context's message traffic: requests and their responses, message handlers and state observers.
 *  The handler, command and state operations are made of it. */
class LY_API IInteractionLayer {
public:
    /** What a message handler or a completion is. */
    using Handler = std::function<void(const lyInteractionObject*)>;

    /** Makes the interface part of an implementation. */
    IInteractionLayer();
    /** Copies the interface part. @param other the layer copied. */
    IInteractionLayer(const IInteractionLayer& other);
    /** Assigns the interface part. @param other the layer assigned. @return this layer. */
    IInteractionLayer& operator=(const IInteractionLayer& other);
    /** Destroys an implementation through the interface. */
    virtual ~IInteractionLayer();

    /** Adds a message handler, as ::lyRegisterMessageHandler. @param messageType the kind of message.
     *  @param options kept with it. @param handler the handler.
     *  @param attachThread whether its calls run between the Mono thread hooks. @return its ticket. */
    virtual int RegisterMessageHandler(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& options,
                                       const Handler& handler, bool attachThread) = 0;
    /** Removes a message handler, waiting for a running call. @param ticket its ticket.
     *  @return whether it was registered. */
    virtual bool UnregisterMessageHandler(int ticket) = 0;
    /** Finds a handler's message type. @param[out] messageType receives it. @param ticket its ticket.
     *  @return whether the ticket is registered. */
    virtual bool TryGetMessageType(LY_MESSAGETYPE* messageType, int ticket) = 0;
    /** @param ticket a handler's ticket. @return its options; empty for none or an unknown ticket. */
    virtual std::shared_ptr<IInteractionObject> GetMessageHandlerOptions(int ticket) = 0;
    /** Observes a state path. @param statePath the path. */
    virtual void RegisterStateObserver(const std::string& statePath) = 0;
    /** Stops observing a state path. @param statePath the path. @return whether it was observed. */
    virtual bool UnregisterStateObserver(const std::string& statePath) = 0;
    /** Sends a message. @param messageType its kind. @param metadata its header's metadata.
     *  @param body its body. @return whether it went out. */
    virtual bool SendMessage(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& metadata,
                             std::shared_ptr<IInteractionObject> body) = 0;
    /** Sends a message whose body is written already. @param messageType its kind.
     *  @param metadata its header's metadata. @param body its body's bytes. @return whether it went out. */
    virtual bool SendMessage(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& metadata,
                             BinaryStream body) = 0;
    /** Sends a request; its completion comes with the response or 28. @param requestType its kind.
     *  @param body the request (a command). @param completion called once. @return whether it went out. */
    virtual bool SendRequest(LY_REQUESTTYPE requestType, const std::shared_ptr<IInteractionObject>& body,
                             const Handler& completion) = 0;
    /** Cancels the pending requests, drops the handlers and observers, for good. */
    virtual void Shutdown() = 0;
};

}  // namespace Lyra

/** @} */

/** @defgroup cpp The C++ forms (namespace Ly)
 *  @brief The operations that take a callback, with a `std::function` in place of a C callback and its
 *         user parameter, so that a lambda can carry its own state.
 *
 *  Each `Ly::X` checks its arguments and behaves as the C operation `lyX` of the same name, which is
 *  itself made of the `Ly::` form; the differences are the callback's:
 *  - the `std::function` is copied, and the copy is called in place of the C callback, on the thread
 *    ::LY_SCHEDULINGMODE says;
 *  - an empty `std::function` is accepted (the C forms refuse some NULL callbacks) and is never called;
 *  - what the function throws is caught and dropped, without a log line: the library goes on as if it
 *    had returned, so catch inside the lambda what you need to know about.
 *  Each has a hook setter `Ly::SetXHook` and an exported implementation `Ly::X_impl` (see @ref hooks);
 *  the names in log lines and in the invalid-argument handler's reports are the bare ones
 *  ("ExecuteCommandAsync"). There is no `Ly::` form for query or event handlers of their own:
 *  use ::Ly::RegisterMessageHandler with ::LY_MESSAGETYPE_QUERY and an options bag holding the string
 *  "TargetProcessId" (the process id in decimal), or ::LY_MESSAGETYPE_EVENT and no options.
 */

/** The namespace of the C++ forms (@ref cpp). */
namespace Ly {

/** @addtogroup cpp
 *  @{ */

/**
 * Sends a snapshot to the engine, as ::lyCommitSnapshotAsync.
 * @param hSnapshot the snapshot; the pending command holds it.
 * @param completion called once with the engine's result or 28; may be empty.
 * @return 2 once the command is on its way; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT CommitSnapshotAsync(LY_HANDLE hSnapshot, const std::function<void(LY_CONSTHANDLE)>& completion);

/**
 * Sends a command to the engine, as ::lyExecuteCommandAsync.
 * @param hCommand the command; the pending request holds it.
 * @param completionHandler called once with the engine's answer or 28; may be empty.
 * @return 2 once the command is on its way; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT ExecuteCommandAsync(LY_HANDLE hCommand, const std::function<void(LY_CONSTHANDLE)>& completionHandler);

/**
 * Registers a handler of a context's connection-state changes, as ::lyRegisterConnectionStateChangedHandler.
 * @param hContext the context.
 * @param[out] pTicket receives the ticket for ::lyUnregisterConnectionStateChangedHandler.
 * @param handler called with each new state; may be empty.
 * @return 2; 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT RegisterConnectionStateChangedHandler(lyContext* hContext, int* pTicket,
                                                       const std::function<void(LY_CONNECTIONSTATE)>& handler);

/**
 * Registers a handler of one kind of message, as ::lyRegisterMessageHandler.
 * @param hContext the context.
 * @param[out] pTicket receives the ticket for ::lyUnregisterMessageHandler (or the unregistration of
 *             its kind).
 * @param messageType the kind of message, 1 to 10000003.
 * @param hOptions an object the handler keeps, or ::LY_EMPTY_HANDLE; for ::LY_MESSAGETYPE_QUERY a bag with
 *        the string "TargetProcessId"; checked like any handle when not empty.
 * @param handler called with each message; may be empty.
 * @return 2; 8 for a query handler whose options are empty or lack "TargetProcessId" (16 when it is no
 *         string); 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT RegisterMessageHandler(lyContext* hContext, int* pTicket, LY_MESSAGETYPE messageType,
                                        LY_HANDLE hOptions, const std::function<void(LY_CONSTHANDLE)>& handler);

/**
 * Reads a state subtree from the engine, as ::lyGetStateAsync.
 * @param hContext the context.
 * @param statePath the path; ".." is refused.
 * @param completionHandler called once: with 2 and the state bag as content, the engine's result, or
 *        28; may be empty.
 * @return 2 once the command is on its way; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT GetStateAsync(lyContext* hContext, const char* statePath,
                               const std::function<void(LY_CONSTHANDLE)>& completionHandler);

/**
 * Writes a state bag to the engine, as ::lySetStateAsync.
 * @param hStateBag the bag; the pending command holds it.
 * @param completionHandler called once with the engine's result or 28; may be empty.
 * @return 2 once the command is on its way; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT SetStateAsync(LY_HANDLE hStateBag, const std::function<void(LY_CONSTHANDLE)>& completionHandler);

/**
 * Registers a handler of the state changes at a path and below it, as ::lyRegisterStateChangedHandler.
 * @param hContext the context.
 * @param[out] pTicket receives the ticket for ::lyUnregisterStateChangedHandler.
 * @param statePath non-empty; ".." is refused.
 * @param handler called with each change, the state bag as content; may be empty.
 * @return 2; 6 for a bad argument; 21 on a library thread.
 * @threads Not on a library thread.
 */
LY_API LY_RESULT RegisterStateChangedHandler(lyContext* hContext, int* pTicket, const char* statePath,
                                             const std::function<void(LY_CONSTHANDLE)>& handler);

/**
 * Asks the engine to turn its built-in keys on for a window, as ::lyEnableBuiltinKeys.
 * @param hContext the context.
 * @param windowId non-empty.
 * @param callback called once with the engine's answer or 28; may be empty.
 * @return 2 once sent; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT EnableBuiltinKeys(lyContext* hContext, const char* windowId,
                                   const std::function<void(LY_CONSTHANDLE)>& callback);

/**
 * Asks the engine to turn its built-in keys off for a window, as ::lyDisableBuiltinKeys.
 * @param hContext the context.
 * @param windowId non-empty.
 * @param callback called once with the engine's answer or 28; may be empty.
 * @return 2 once sent; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT DisableBuiltinKeys(lyContext* hContext, const char* windowId,
                                    const std::function<void(LY_CONSTHANDLE)>& callback);

/**
 * Asks the engine to open one of its configuration tools, as ::lyLaunchConfigurationTool.
 * @param hContext the context.
 * @param value ::LY_CONFIGURATIONTOOL_LOWEST to ::LY_CONFIGURATIONTOOL_HIGHEST.
 * @param callback called once with the engine's answer or 28; may be empty.
 * @return 2 once sent; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT LaunchConfigurationTool(lyContext* hContext, LY_CONFIGURATIONTOOL value,
                                         const std::function<void(LY_CONSTHANDLE)>& callback);

/** @cond GENERATED */
// Every listed operation's hook type, hook setter and implementation.
#define LY_CPP_OPERATION(Name, Parameters)              \
    using Name##Hook = LY_RESULT(*) Parameters;         \
    LY_API Name##Hook Set##Name##Hook(Name##Hook hook); \
    LY_API LY_RESULT Name##_impl Parameters;
#include "lyra/cpp_operations.h"
#undef LY_CPP_OPERATION
/** @endcond */
/** @} */
}  // namespace Ly

#endif  // LYRA_CLIENT_HPP
