// The transport layer as the library's own interaction layer uses it: the
// exported operations, and what the library keeps off the exported
// interface.
#pragma once

#include "lyra/client.hpp"

namespace Lyra {

class IInternalTransport : public ITransportLayer {
public:
    // Shuts down for good: every later start does nothing. The owner's own
    // shutdown, after which a state handler must not bring the connection
    // back.
    virtual void Close() = 0;
};

}  // namespace Lyra
