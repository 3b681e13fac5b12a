/*
 * Joins two one-way pipes into one connection. Send writes to one; RunReader reads the other,
 * whose publisher threads pass each payload through Forward to the data handler.
 */
#include "transport/named_pipe_connection.h"

namespace Lyra {

NamedPipeConnection::NamedPipeConnection(ITransportOwner* owner, const std::string& baseName)
    : ConnectionBase(baseName),
      readEnd_(std::make_shared<NamedPipe>(owner, baseName + LY_OUTPUT_PIPE_SUFFIX, Platform::PipeAccess::Read)),
      writeEnd_(std::make_shared<NamedPipe>(owner, baseName + LY_INPUT_PIPE_SUFFIX, Platform::PipeAccess::Write)),
      logger_(owner, "NamedPipeConnection") {}

bool NamedPipeConnection::Open() {
    // The callback holds a bare this; NamedPipe::RunReader joins its publishers before it returns,
    // so no call comes after that.
    if (!readEnd_->Open([this](const BinaryStream& payload) { Forward(payload); })) return false;
    // Nothing is ever read from the write end.
    return writeEnd_->Open([](const BinaryStream&) {});
}

void NamedPipeConnection::Close() {
    logger_.Log(LY_LOGLEVEL_INFO, "Closing named pipe connection...");
    writeEnd_->Close();
    readEnd_->Close();
    logger_.Log(LY_LOGLEVEL_INFO, "Named pipe connection closed!");
}

// A reader that ends by itself closes just the read end, which is enough to make this false.
bool NamedPipeConnection::IsOpen() const { return writeEnd_->IsOpen() && readEnd_->IsOpen(); }

void NamedPipeConnection::SetDataReceivedHandler(std::function<void(const BinaryStream&)> handler) {
    dataHandler_ = std::move(handler);
}

bool NamedPipeConnection::Send(const BinaryStream& stream) { return writeEnd_->Write(stream); }

void NamedPipeConnection::RunReader() { readEnd_->RunReader(); }

void NamedPipeConnection::SetResponseAwaited(bool awaited) { readEnd_->SetResponseAwaited(awaited); }

void NamedPipeConnection::Forward(const BinaryStream& payload) const {
    // Several publishers may be in here at once, so the handler can run concurrently with itself.
    if (dataHandler_) dataHandler_(payload);
}

}  // namespace Lyra
