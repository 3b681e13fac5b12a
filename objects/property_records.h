// Records for the many properties that one reader, or one call building a
// snapshot, makes, taken from the context's pool a batch at a time rather
// than one take per property. While they are alive, every record their
// thread allocates for their context comes from them: the built-in
// properties of the objects made too, not only the properties added
// afterwards. The objects made are counted live in a batch too.
#pragma once

#include <cstddef>

#include "environment/memory_policy.h"
#include "environment/thread_innermost.h"
#include "lyra/client.hpp"
#include "objects/live_count_batch.h"

namespace Lyra {

struct Property;

class PropertyRecords : public ThreadInnermost<PropertyRecords> {
public:
    explicit PropertyRecords(IContext* context) noexcept;
    // For a call that knows what it makes: its records in one take and its
    // objects in one step of the live count, none of either left over.
    PropertyRecords(IContext* context, size_t records, int32_t objects) noexcept;
    // The records not handed out go back to the pool.
    ~PropertyRecords();

    // A cleared record for the context, as AllocateProperty makes.
    Property* Allocate(LY_PROPERTYFLAGS flags);

    // The innermost records alive on the calling thread, if they are for
    // that context; NULL otherwise.
    static PropertyRecords* OfThread(const IContext* context) noexcept;

private:
    IContext* const context_;
    LiveCountBatch liveCount_;
    // Batches grow from the first to the largest. Only the ones taken are
    // read, so the array is left unset: a builder's call makes one of these
    // for a handful of records.
    Property* taken_[kLargestRecordBatch];
    size_t batch_ = kFirstRecordBatch;
    size_t next_ = 0;
    size_t count_ = 0;
};

}  // namespace Lyra
