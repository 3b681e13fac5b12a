// A context, its connector and a transport layer of its own, against an
// engine simulator in this process. Each test process serves its pipes in
// a runtime directory of its own, so test processes run in parallel.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "context/context.h"
#include "context/dispatch/callback_handler.h"
#include "lyra/client.h"
#include "objects/binary_stream.h"
#include "tests/support/job_thread.h"
#include "tests/support/log_capture.h"
#include "tests/transport/recorder.h"
#include "tests/transport/recording_threading_model.h"
#include "tools/engine-sim/engine_simulator.h"
#include "transport/transport_layer.h"

#ifndef _WIN32
#include "tests/platform/temporary_directory.h"
#endif

namespace LyraTest {

// Once per process, before any thread of the library or the simulator reads it.
inline void UsePrivateRuntimeDirectory() {
#ifndef _WIN32
    static TemporaryDirectory directory;
    static ScopedRuntimeDirectory runtime(directory.Path().c_str());
#endif
}

inline LyraSim::Bytes BytesOf(const std::string& text) { return LyraSim::Bytes(text.begin(), text.end()); }

inline std::string TextOf(const Lyra::BinaryStream& stream) {
    return std::string(stream.buffer->begin(), stream.buffer->end());
}

class TransportTest : public ::testing::Test {
protected:
    // Generous for a loaded machine; tests never wait this long when they pass.
    static constexpr uint32_t kWaitMs = 5000;
    // How long an application's frame lasts.
    static constexpr uint32_t kFrameMs = 5;

    void SetUp() override {
        UsePrivateRuntimeDirectory();
        LY_LOGGINGMODEL logging = log_.Model();
        LY_THREADINGMODEL threading = threads_.Model();
        if (SchedulingMode() == LY_SCHEDULINGMODE_CUSTOM) jobs_ = std::make_unique<JobThread>();
        LY_SCHEDULINGMODEL scheduling =
            jobs_ ? jobs_->Model() : LY_SCHEDULINGMODEL{SchedulingMode(), nullptr, nullptr, nullptr};
        const auto flags = static_cast<LY_LYRACOMPONENTOVERRIDEFLAGS>(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL |
                                                                      LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL |
                                                                      LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL);
        ASSERT_EQ(lyInitializeLyra(flags, &logging, &threading, &scheduling, nullptr), LY_RESULT_OK);
        ASSERT_EQ(lyCreateContext(&handle_, LY_FALSE), LY_RESULT_OK);
        context_ = GetContext(handle_);
        layer_ = std::make_shared<Lyra::TransportLayer>(context_.get());
        layer_->SetConnector(context_->GetConnector());
        layer_->RegisterConnectionStateChangedHandler(std::make_shared<Lyra::CallbackHandler<void(LY_CONNECTIONSTATE)>>(
            [this](LY_CONNECTIONSTATE state) { states_.Add(state); }, nullptr, false));
        layer_->SetDataReceivedHandler([this](const Lyra::BinaryStream& frame) { frames_.Add(TextOf(frame)); });
        ASSERT_TRUE(engine_.Start());
    }

    void TearDown() override {
        layer_.reset();
        engine_.Stop();
        context_.reset();
        if (handle_ != nullptr) lyReleaseContext(&handle_);
        lyUninitializeLyra();
        // Last: the library may hand it jobs until the context is gone.
        jobs_.reset();
        EXPECT_THAT(threads_.Unjoined(), ::testing::IsEmpty()) << "library threads nobody joined";
    }

    virtual LY_SCHEDULINGMODE SchedulingMode() const { return LY_SCHEDULINGMODE_DIRECTCALL; }

    // Waits until done() holds; with user frames this thread runs the
    // scheduled jobs meanwhile, as an application's frame loop does.
    template <typename T, typename Done>
    bool Await(Recorder<T>& recorder, const Done& done) {
        if (SchedulingMode() != LY_SCHEDULINGMODE_USERFRAME) return recorder.WaitUntil(done, kWaitMs);
        for (uint32_t frame = 0; frame < kWaitMs / kFrameMs; ++frame) {
            context_->PerformScheduledJobs();
            if (recorder.WaitUntil(done, kFrameMs)) return true;
        }
        return false;
    }

    // Starts the layer and waits for its first connection.
    std::shared_ptr<LyraSim::SimConnection> Connect() {
        layer_->Start();
        EXPECT_TRUE(states_.WaitFor({LY_CONNECTIONSTATE_TRYINGTOCONNECT, LY_CONNECTIONSTATE_CONNECTED}, kWaitMs));
        return engine_.WaitForConnection(engine_.ConnectionCount() - 1, kWaitMs);
    }

    std::string Scope(const char* component) const { return context_->GetName() + "." + component; }
    bool Logged(LY_LOGLEVEL level, const char* component, const std::string& message) const {
        return log_.Contains(level, Scope(component), message);
    }
    size_t CountLogged(const std::string& message) const {
        size_t count = 0;
        for (const LogLine& line : log_.Lines()) count += line.message == message ? 1 : 0;
        return count;
    }

    LogCapture log_;
    RecordingThreadingModel threads_;
    // The application's scheduler for custom scheduling.
    std::unique_ptr<JobThread> jobs_;
    LyraSim::EngineSimulator engine_;
    lyContext* handle_ = nullptr;
    std::shared_ptr<Lyra::Context> context_;
    std::shared_ptr<Lyra::TransportLayer> layer_;
    Recorder<LY_CONNECTIONSTATE> states_;
    Recorder<std::string> frames_;
};

}  // namespace LyraTest
