// Lyra Client: the C++ part of the interface: the exported interface classes
// and the Ly:: convenience operations.
#ifndef LYRA_CLIENT_HPP
#define LYRA_CLIENT_HPP

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lyra/client.h"

// The opaque structure behind every context handle.
struct lyContext {};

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

// The library's logger. The environment is its only implementation.
class LY_API ILogger {
public:
    ILogger();
    ILogger(const ILogger& other);
    ILogger& operator=(const ILogger& other);

    virtual void Log(LY_LOGLEVEL level, const std::string& scope, const std::string& message) const = 0;

    void LogDebug(const std::string& scope, const std::string& message) const;
    void LogInfo(const std::string& scope, const std::string& message) const;
    void LogWarning(const std::string& scope, const std::string& message) const;
    void LogError(const std::string& scope, const std::string& message) const;

protected:
    // Never deleted through this interface.
    ~ILogger() = default;
};

// The client end of a context's connection to the engine: keeps a
// connection open, reports its state and carries framed payloads.
class LY_API ITransportLayer {
public:
    ITransportLayer();
    virtual ~ITransportLayer();
    ITransportLayer& operator=(const ITransportLayer& other);

    virtual int RegisterConnectionStateChangedHandler(
        const std::shared_ptr<CallbackHandler<void(LY_CONNECTIONSTATE)>>& handler) = 0;
    virtual bool UnregisterConnectionStateChangedHandler(int ticket) = 0;
    virtual void SetConnector(const std::shared_ptr<IConnector>& connector) = 0;
    virtual void Start() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsConnected() const = 0;
    virtual LY_CONNECTIONSTATE GetConnectionState() const = 0;
    virtual void SetDataReceivedHandler(const std::function<void(const BinaryStream&)>& handler) = 0;
    virtual bool Send(const BinaryStream& stream) = 0;
};

// The context as its interaction objects see it.
class LY_API IContext : public lyContext {
public:
    IContext();
    IContext(const IContext& other);
    IContext& operator=(const IContext& other);

    virtual void RegisterObject(IInteractionObject* object) = 0;
    virtual void UnregisterObject(IInteractionObject* object) = 0;
    virtual std::vector<std::shared_ptr<IInteractionObject>> GetTrackedObjects() const = 0;
    virtual std::shared_ptr<ITransportLayer> GetTransportLayer() const = 0;
    virtual std::shared_ptr<ITransportLayer> GetTransportLayer() = 0;
    virtual std::shared_ptr<IInteractionLayer> GetInteractionLayer() const = 0;
    virtual std::shared_ptr<IInteractionLayer> GetInteractionLayer() = 0;
    virtual std::shared_ptr<IConnector> GetConnector() = 0;
    virtual std::shared_ptr<PropertyBag> CreatePropertyBag() = 0;
    virtual PropertyPool* GetPropertyPool() = 0;
    virtual std::shared_ptr<IInteractionObject> CreateObject(LY_INTERACTIONOBJECTTYPE type,
                                                             const std::shared_ptr<IInteractionObject>& source) = 0;
    // Runs the jobs waiting for the application; false outside user-frame scheduling.
    virtual bool PerformScheduledJobs() = 0;
    virtual std::shared_ptr<IScheduler> GetScheduler() = 0;

protected:
    // Never deleted through this interface.
    ~IContext() = default;
};

// A context's message traffic: requests and their responses, message
// handlers and state observers.
class LY_API IInteractionLayer {
public:
    using Handler = std::function<void(const lyInteractionObject*)>;

    IInteractionLayer();
    IInteractionLayer(const IInteractionLayer& other);
    IInteractionLayer& operator=(const IInteractionLayer& other);
    virtual ~IInteractionLayer();

    virtual int RegisterMessageHandler(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& options,
                                       const Handler& handler, bool attachThread) = 0;
    virtual bool UnregisterMessageHandler(int ticket) = 0;
    virtual bool TryGetMessageType(LY_MESSAGETYPE* messageType, int ticket) = 0;
    virtual std::shared_ptr<IInteractionObject> GetMessageHandlerOptions(int ticket) = 0;
    virtual void RegisterStateObserver(const std::string& statePath) = 0;
    virtual bool UnregisterStateObserver(const std::string& statePath) = 0;
    virtual bool SendMessage(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& metadata,
                             std::shared_ptr<IInteractionObject> body) = 0;
    virtual bool SendMessage(LY_MESSAGETYPE messageType, const std::shared_ptr<IInteractionObject>& metadata,
                             BinaryStream body) = 0;
    virtual bool SendRequest(LY_REQUESTTYPE requestType, const std::shared_ptr<IInteractionObject>& body,
                             const Handler& completion) = 0;
    virtual void Shutdown() = 0;
};

}  // namespace Lyra

// The convenience operations: like the ly functions, with std::function
// callbacks. Each has a hook setter Ly::Set<Op>Hook and an implementation
// Ly::<Op>_impl.
namespace Ly {
#define LY_CPP_OPERATION(Name, Parameters)              \
    using Name##Hook = LY_RESULT(*) Parameters;         \
    LY_API LY_RESULT Name Parameters;                   \
    LY_API Name##Hook Set##Name##Hook(Name##Hook hook); \
    LY_API LY_RESULT Name##_impl Parameters;
#include "lyra/cpp_operations.h"
#undef LY_CPP_OPERATION
}  // namespace Ly

#endif  // LYRA_CLIENT_HPP
