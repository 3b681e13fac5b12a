// What the transport layer needs from a connection to the engine and from
// the thing that makes one.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Lyra {

class BinaryStream;

// One open or opening engine connection, owned through std::shared_ptr to
// its concrete class.
class IConnection {
public:
    virtual bool Open() = 0;
    // Safe more than once and while RunReader runs on another thread,
    // which then returns.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Called with every received frame payload; set before Open.
    virtual void SetDataReceivedHandler(std::function<void(const BinaryStream&)> handler) = 0;
    // Writes the stream as one frame.
    virtual bool Send(const BinaryStream& stream) = 0;
    // Reads and delivers on the calling thread until the connection has
    // closed or failed.
    virtual void RunReader() = 0;
    // While set, the reader does not wait for the application to handle
    // what it read: a response it has not read yet is awaited. From any
    // thread, before or while the reader runs.
    virtual void SetResponseAwaited(bool awaited) = 0;

protected:
    ~IConnection() = default;
};

class IConnector {
public:
    // True, with `connection` set, when the engine accepted the client;
    // false when the engine cannot be reached or refuses. Throws
    // capability::ServerIncompatibilityException for an unsupported engine.
    virtual bool Connect(std::shared_ptr<IConnection>& connection, const std::string& clientId) = 0;

protected:
    ~IConnector() = default;
};

class ConnectionBase : public virtual IConnection {
public:
    explicit ConnectionBase(std::string name) : name_(std::move(name)) {}
    virtual ~ConnectionBase() = default;

    const std::string& GetName() const noexcept { return name_; }

private:
    const std::string name_;
};

}  // namespace Lyra
