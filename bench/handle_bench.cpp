// What checking a handle costs: a cheap operation on one live object, from
// one thread and from eight at once, next to the same call on an invalid
// handle that is refused without being read.
#include <benchmark/benchmark.h>

#include "lyra/client.h"

namespace {

// One library, one context and one bag for every benchmark thread.
struct SharedBag {
    SharedBag() {
        lyInitializeLyra(LY_LYRACOMPONENTOVERRIDEFLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
        lyCreateContext(&context, LY_FALSE);
        lyCreatePropertyBag(context, &bag, LY_PROPERTYBAGTYPE_OBJECT);
    }
    ~SharedBag() {
        lyReleaseObject(&bag);
        lyReleaseContext(&context);
        lyUninitializeLyra();
    }
    lyContext* context = LY_EMPTY_HANDLE;
    LY_HANDLE bag = LY_EMPTY_HANDLE;
};

SharedBag& Bag() {
    static SharedBag bag;
    return bag;
}

void GetObjectType_Entry(benchmark::State& state) {
    const LY_HANDLE bag = Bag().bag;
    LY_INTERACTIONOBJECTTYPE type;
    for (auto _ : state) benchmark::DoNotOptimize(lyGetObjectType(bag, &type));
}

void GetObjectType_Impl(benchmark::State& state) {
    const LY_HANDLE bag = Bag().bag;
    LY_INTERACTIONOBJECTTYPE type;
    for (auto _ : state) benchmark::DoNotOptimize(lyGetObjectType_impl(bag, &type));
}

void CreateAndReleaseBag(benchmark::State& state) {
    lyContext* context = Bag().context;
    for (auto _ : state) {
        LY_HANDLE bag = LY_EMPTY_HANDLE;
        lyCreatePropertyBag(context, &bag, LY_PROPERTYBAGTYPE_OBJECT);
        lyReleaseObject(&bag);
    }
}

BENCHMARK(GetObjectType_Entry);
BENCHMARK(GetObjectType_Impl);
BENCHMARK(GetObjectType_Entry)->Threads(8)->UseRealTime();
BENCHMARK(CreateAndReleaseBag);
BENCHMARK(CreateAndReleaseBag)->Threads(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
