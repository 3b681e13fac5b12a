// The built-in threading model with a record of every library thread, so a
// test can check that each one was joined, and can make a start fail.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "environment/builtin_threading_model.h"
#include "lyra/client.h"

namespace LyraTest {

class RecordingThreadingModel {
public:
    RecordingThreadingModel() { Lyra::InstallBuiltinThreadingModel(&builtin_); }

    LY_THREADINGMODEL Model() { return {&Create, &CurrentThreadId, &Join, &Delete, &Destroy, this}; }

    // The count-th thread start from now fails (1: the next one); 0 never.
    void FailStart(int count) { failCountdown_ = count; }

    // Called once, when a join of the thread begins, before it waits.
    void BeforeJoinOf(uint32_t id, std::function<void()> observer) {
        std::lock_guard lock(mutex_);
        beforeJoin_ = {id, std::move(observer)};
    }

    // The ids of the threads started, in order.
    std::vector<uint32_t> Started() const {
        std::lock_guard lock(mutex_);
        return started_;
    }
    bool WaitUntilJoined(uint32_t id, uint32_t timeoutMs) {
        std::unique_lock lock(mutex_);
        return joinedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                       [&] { return joined_.count(id) > 0; });
    }

    // Threads deleted, or still alive, without having been joined. The
    // environment ends on whichever thread lets it go last, and when that is
    // a library thread, nobody is left to join it.
    std::set<uint32_t> Unjoined() const {
        std::lock_guard lock(mutex_);
        std::set<uint32_t> unjoined;
        for (uint32_t id : created_) {
            if (!joined_.count(id) && !(destroyedOn_ && *destroyedOn_ == id)) unjoined.insert(id);
        }
        return unjoined;
    }

private:
    static RecordingThreadingModel& Self(void* userParam) { return *static_cast<RecordingThreadingModel*>(userParam); }

    static uint32_t Create(LY_THREADENTRY entry, void* argument, void* userParam) {
        RecordingThreadingModel& self = Self(userParam);
        if (self.failCountdown_ > 0 && --self.failCountdown_ == 0) throw std::runtime_error("no thread this time");
        const uint32_t id = self.builtin_.CreateThreadCallback(entry, argument, self.builtin_.UserParam);
        std::lock_guard lock(self.mutex_);
        // The OS may give an ended thread's id to a new one.
        self.joined_.erase(id);
        self.created_.insert(id);
        self.started_.push_back(id);
        return id;
    }
    static uint32_t CurrentThreadId(void* userParam) {
        return Self(userParam).builtin_.GetCurrentThreadIdCallback(Self(userParam).builtin_.UserParam);
    }
    static LY_BOOL Join(uint32_t id, void* userParam) {
        RecordingThreadingModel& self = Self(userParam);
        std::function<void()> observer;
        {
            std::lock_guard lock(self.mutex_);
            if (self.beforeJoin_.first == id) observer = std::exchange(self.beforeJoin_, {}).second;
        }
        if (observer) observer();
        const LY_BOOL joined = self.builtin_.JoinThreadCallback(id, self.builtin_.UserParam);
        std::lock_guard lock(self.mutex_);
        self.joined_.insert(id);
        self.joinedChanged_.notify_all();
        return joined;
    }
    static LY_BOOL Delete(uint32_t id, void* userParam) {
        return Self(userParam).builtin_.DeleteThreadCallback(id, Self(userParam).builtin_.UserParam);
    }
    static void Destroy(void* userParam) {
        RecordingThreadingModel& self = Self(userParam);
        {
            std::lock_guard lock(self.mutex_);
            self.destroyedOn_ = self.builtin_.GetCurrentThreadIdCallback(self.builtin_.UserParam);
        }
        self.builtin_.DestroyThreadingModelCallback(self.builtin_.UserParam);
    }

    LY_THREADINGMODEL builtin_{};
    std::atomic<int> failCountdown_{0};
    mutable std::mutex mutex_;
    std::set<uint32_t> created_;
    std::set<uint32_t> joined_;
    std::vector<uint32_t> started_;
    // The thread the environment ended on.
    std::optional<uint32_t> destroyedOn_;
    std::condition_variable joinedChanged_;
    std::pair<uint32_t, std::function<void()>> beforeJoin_;
};

}  // namespace LyraTest
