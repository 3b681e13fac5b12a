// The connection that the connector makes after "CONNECT": two message
// pipes of one base name, "_O" read from the engine and "_I" written to it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "environment/component_logger.h"
#include "transport/connection.h"
#include "transport/named_pipe.h"
#include "transport/transport_owner.h"

namespace Lyra {

inline constexpr const char* LY_OUTPUT_PIPE_SUFFIX = "_O";
inline constexpr const char* LY_INPUT_PIPE_SUFFIX = "_I";

class NamedPipeConnection final : public ConnectionBase {
public:
    NamedPipeConnection(ITransportOwner* owner, const std::string& baseName);

    bool Open() override;
    void Close() override;
    bool IsOpen() const override;
    void SetDataReceivedHandler(std::function<void(const BinaryStream&)> handler) override;
    bool Send(const BinaryStream& stream) override;
    void RunReader() override;
    void SetResponseAwaited(bool awaited) override;

private:
    void Forward(const BinaryStream& payload) const;

    const std::shared_ptr<NamedPipe> readEnd_;
    const std::shared_ptr<NamedPipe> writeEnd_;
    std::function<void(const BinaryStream&)> dataHandler_;
    ComponentLogger logger_;
};

}  // namespace Lyra
