/* A small application on the public header alone: it connects to the
 * engine, answers each query with a snapshot of its interactors, listens to
 * events, executes a command and prints what happens, "->" for what it
 * sends and "<-" for what it gets.
 * Every callback runs on this thread, inside lyPerformScheduledJobs.
 * Usage: lyra_demo [seconds to listen, default 2] */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
static void SleepMs(unsigned ms) { Sleep(ms); }
#else
#include <time.h>
static void SleepMs(unsigned ms) {
    /* The seconds field stays 0, so ms must be below 1000: nanosleep refuses a nanosecond field of
       1000000000 or more. The 10 ms that Pump asks for become 10000000. */
    struct timespec pause = {0, (long)ms * 1000000L};
    /* A signal may end the sleep early and the rest is not slept; the caller's loop then just runs
       its next round sooner. */
    nanosleep(&pause, NULL);
}
#endif

#include "lyra/client.h"

/* The pause between two runs of the scheduled jobs, and so also the step in which the waiting
   loops count time. */
#define PUMP_MS 10

/* Handed to the callbacks as their userParam. It needs no lock, since they run on the thread that
   reads it, but it lives in main's frame and must stay valid until no callback can run any more. */
typedef struct Demo {
    lyContext* context;
    LY_CONNECTIONSTATE state;
    int queries;
    int events;
    /* Counts the commits the library accepted; the outcome of each comes later, in
       OnSnapshotCommitted, and does not change this number. */
    int committed;
    /* Set when the command's callback arrives, whatever result it carries. Pump polls it and the
       exit code depends on it. */
    int commandDone;
} Demo;

static const char* StateName(LY_CONNECTIONSTATE state) {
    switch (state) {
        case LY_CONNECTIONSTATE_CONNECTED:
            return "connected";
        case LY_CONNECTIONSTATE_DISCONNECTED:
            return "disconnected";
        case LY_CONNECTIONSTATE_TRYINGTOCONNECT:
            return "trying to connect";
        case LY_CONNECTIONSTATE_SERVERVERSIONTOOLOW:
            return "engine version too low";
        case LY_CONNECTIONSTATE_SERVERVERSIONTOOHIGH:
            return "engine version too high";
    }
    return "unknown";
}

static void OnLog(LY_LOGLEVEL level, const char* scope, const char* message, void* userParam) {
    (void)userParam;
    /* Works because the levels are numbered by rising severity: 3 and 4 are printed, 1 and 2
       dropped. */
    if (level >= LY_LOGLEVEL_WARNING) printf("   lyra log [%s] %s\n", scope, message);
}

/* The number the engine simulator gives each query and event; -1 when
 * there is none. */
static int IdOf(LY_CONSTHANDLE hAsyncData) {
    lyProperty* property = NULL;
    int id = -1;
    if (lyGetProperty(hAsyncData, &property, "Id") != LY_RESULT_OK) return -1;
    if (lyGetPropertyValueAsInteger(property, &id) != LY_RESULT_OK) return -1;
    return id;
}

static LY_RESULT ResultOf(LY_CONSTHANDLE hAsyncData) {
    /* Preset because the call's own result is ignored: an unreadable code should show up as a
       failure and not as success. */
    LY_RESULT result = LY_RESULT_UNKNOWNERROR;
    lyGetAsyncDataResultCode(hAsyncData, &result);
    return result;
}

static void OnStateChanged(LY_CONNECTIONSTATE state, void* userParam) {
    Demo* demo = (Demo*)userParam;
    demo->state = state;
    printf("<- connection state: %s\n", StateName(state));
}

static void OnSnapshotCommitted(LY_CONSTHANDLE hAsyncData, void* userParam) {
    /* Here userParam is the query's number itself, packed into the pointer by OnQuery, so no
       storage has to outlive the commit. It must never be dereferenced. */
    printf("<- snapshot for query #%d committed: result %d\n", (int)(intptr_t)userParam, (int)ResultOf(hAsyncData));
}

/* The application's answer: a panel over the queried region, in the first
 * window the query names, that follows the gaze point, with three buttons
 * along its top that are gaze-aware and can be activated. */
static int AddInteractors(LY_HANDLE snapshot, const LY_RECT* region, const char* windowId) {
    /* Returns how many interactors were made. Without the panel it gives up with 0, because the
       buttons name "panel" as their parent. */
    LY_HANDLE interactor = LY_EMPTY_HANDLE;
    LY_RECT panel = *region;
    char id[32];
    int i;
    int added = 0;
    const LY_GAZEPOINTDATAPARAMS gazePoint = {1};
    const LY_GAZEAWAREPARAMS gazeAware = {1, 100.0};
    const LY_ACTIVATABLEPARAMS activatable = {LY_TRUE, LY_FALSE};
    if (lyCreateRectangularInteractor(snapshot, &interactor, "panel", &panel, "_RootId", windowId) != LY_RESULT_OK) {
        return 0;
    }
    lyCreateGazePointDataBehavior(interactor, &gazePoint);
    /* Our handle is given back before the variable is reused for the first button. */
    lyReleaseObject(&interactor);
    ++added;
    for (i = 0; i < 3; ++i) {
        /* Each button takes a third of the width, less a margin of 10 on either side. A region at
           0,0 of 600 by 400 gives buttons starting at X 10, 210 and 410, each 180 wide and 100
           high. A region 60 wide or narrower leaves no positive width. */
        LY_RECT button = {region->X + region->Width * i / 3.0 + 10.0, region->Y + 10.0, region->Width / 3.0 - 20.0,
                          region->Height / 4.0};
        snprintf(id, sizeof id, "button-%d", i + 1);
        if (lyCreateRectangularInteractor(snapshot, &interactor, id, &button, "panel", windowId) != LY_RESULT_OK) {
            /* One button that cannot be made does not stop the others; it is only missing from the
               count. */
            continue;
        }
        lySetInteractorZ(interactor, 1.0);
        lyCreateGazeAwareBehavior(interactor, &gazeAware);
        lyCreateActivatableBehavior(interactor, &activatable);
        lyReleaseObject(&interactor);
        ++added;
    }
    return added;
}

/* Goes from the async data to the query, from the query to a snapshot, and from the snapshot to
   the region and window that AddInteractors fills. The commit ends it, and the handles obtained on
   the way are released here. */
static void OnQuery(LY_CONSTHANDLE hAsyncData, void* userParam) {
    Demo* demo = (Demo*)userParam;
    LY_HANDLE query = LY_EMPTY_HANDLE;
    LY_HANDLE snapshot = LY_EMPTY_HANDLE;
    LY_HANDLE bounds = LY_EMPTY_HANDLE;
    LY_RECT region = {0, 0, 0, 0};
    char windowId[128] = "";
    int size = sizeof windowId;
    int interactors = 0;
    const int id = IdOf(hAsyncData);
    ++demo->queries;
    if (lyGetAsyncDataContent(hAsyncData, &query) != LY_RESULT_OK ||
        lyCreateSnapshotForQuery(query, &snapshot) != LY_RESULT_OK) {
        printf("<- query #%d that cannot be answered\n", id);
        /* The first call may have failed, leaving no query to release, or the second, leaving one
           that is still ours. */
        if (query != LY_EMPTY_HANDLE) lyReleaseObject(&query);
        return;
    }
    lyGetSnapshotBounds(snapshot, &bounds);
    lyGetRectangularBoundsDataRect(bounds, &region);
    lyReleaseObject(&bounds);
    /* The placeholder is also what the interactors then get as their window id, not just what is
       printed. */
    if (lyGetSnapshotWindowId(snapshot, 0, windowId, &size) != LY_RESULT_OK) snprintf(windowId, sizeof windowId, "?");
    printf("<- query #%d for %g,%g %gx%g in window %s\n", id, region.X, region.Y, region.Width, region.Height,
           windowId);
    interactors = AddInteractors(snapshot, &region, windowId);
    /* A snapshot is committed even when no interactor could be added, so the query still gets an
       answer. LY_RESULT_OK here means only that the commit was taken on. */
    if (lyCommitSnapshotAsync(snapshot, OnSnapshotCommitted, (void*)(intptr_t)id) == LY_RESULT_OK) {
        ++demo->committed;
        printf("-> snapshot for query #%d committed with %d interactors\n", id, interactors);
    }
    lyReleaseObject(&snapshot);
    lyReleaseObject(&query);
}

/* The event's interactor, the types of its behaviors, and what the gaze-aware and gaze-point behaviors report. */
static void OnEvent(LY_CONSTHANDLE hAsyncData, void* userParam) {
    Demo* demo = (Demo*)userParam;
    LY_HANDLE event = LY_EMPTY_HANDLE;
    /* Room for eight handles. The count passed along starts as this capacity and comes back as the
       number of entries to read, so the two eights must change together. */
    LY_HANDLE behaviors[8];
    LY_HANDLE behavior = LY_EMPTY_HANDLE;
    LY_GAZEAWAREEVENTPARAMS gazeAware;
    LY_GAZEPOINTDATAEVENTPARAMS gazePoint;
    LY_BEHAVIORTYPE behaviorType;
    int count = 8;
    int i;
    char interactorId[128] = "?";
    int size = sizeof interactorId;
    ++demo->events;
    if (lyGetAsyncDataContent(hAsyncData, &event) != LY_RESULT_OK) {
        printf("<- event #%d without content\n", IdOf(hAsyncData));
        return;
    }
    lyGetEventInteractorId(event, interactorId, &size);
    printf("<- event #%d for interactor %s, behaviors", IdOf(hAsyncData), interactorId);
    /* After a failure the array may hold nothing usable, and a count of 0 keeps the loop from
       reading or releasing its entries. */
    if (lyGetEventBehaviors(event, behaviors, &count) != LY_RESULT_OK) count = 0;
    for (i = 0; i < count; ++i) {
        if (lyGetBehaviorType(behaviors[i], &behaviorType) == LY_RESULT_OK) printf(" %d", (int)behaviorType);
        /* Each handle is released even if its type could not be read. */
        lyReleaseObject(&behaviors[i]);
    }
    /* Failure is the normal answer for an event without this behavior; there is then no handle to
       release. */
    if (lyGetEventBehavior(event, &behavior, LY_BEHAVIORTYPE_GAZEAWARE) == LY_RESULT_OK) {
        if (lyGetGazeAwareBehaviorEventParams(behavior, &gazeAware) == LY_RESULT_OK) {
            printf(", gaze-aware: %s", gazeAware.HasGaze ? "has gaze" : "no gaze");
        }
        lyReleaseObject(&behavior);
    }
    if (lyGetEventBehavior(event, &behavior, LY_BEHAVIORTYPE_GAZEPOINTDATA) == LY_RESULT_OK) {
        if (lyGetGazePointDataEventParams(behavior, &gazePoint) == LY_RESULT_OK) {
            printf(", gaze point: %g,%g at %g", gazePoint.X, gazePoint.Y, gazePoint.Timestamp);
        }
        lyReleaseObject(&behavior);
    }
    printf("\n");
    lyReleaseObject(&event);
}

static void OnCommandDone(LY_CONSTHANDLE hAsyncData, void* userParam) {
    Demo* demo = (Demo*)userParam;
    demo->commandDone = 1;
    printf("<- command 14 (launch configuration tool): result %d\n", (int)ResultOf(hAsyncData));
}

/* Runs the scheduled callbacks for about that long, or until *done is set. */
static void Pump(Demo* demo, unsigned ms, const int* done) {
    /* Time is counted in nominal steps, not measured, so slow callbacks make the wait longer: 2000
       ms are 200 rounds, however long each takes. The flag can be a plain int because it changes
       only inside lyPerformScheduledJobs, on this same thread. */
    for (unsigned waited = 0; waited < ms && (done == NULL || !*done); waited += PUMP_MS) {
        lyPerformScheduledJobs(demo->context);
        SleepMs(PUMP_MS);
    }
    /* Picks up jobs that arrived during the last sleep. With ms 0 the loop is skipped and this is
       the only run. */
    lyPerformScheduledJobs(demo->context);
}

int main(int argc, char** argv) {
    /* An argument of "2.5" gives 2500 ms. Text that is not a number counts as 0, which leaves a
       single run of the jobs. */
    const unsigned listenMs = argc > 1 ? (unsigned)(atof(argv[1]) * 1000) : 2000;
    LY_LOGGINGMODEL logging = {LY_LOGTARGET_CALLBACK, OnLog, NULL, NULL};
    LY_SCHEDULINGMODEL scheduling = {LY_SCHEDULINGMODE_USERFRAME, NULL, NULL, NULL};
    Demo demo = {NULL, LY_CONNECTIONSTATE_DISCONNECTED, 0, 0, 0, 0};
    int connected = 0;
    int ticket = 0;
    LY_HANDLE command = LY_EMPTY_HANDLE;
    LY_RESULT result;

    result = lyInitializeLyra((LY_LYRACOMPONENTOVERRIDEFLAGS)(LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL |
                                                              LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL),
                              &logging, NULL, &scheduling, NULL);
    printf("demo: lyInitializeLyra -> %d\n", (int)result);
    if (result != LY_RESULT_OK) return 1;
    if (lyCreateContext(&demo.context, LY_FALSE) != LY_RESULT_OK) return 1;
    lyRegisterConnectionStateChangedHandler(demo.context, &ticket, OnStateChanged, &demo);
    lyRegisterQueryHandler(demo.context, &ticket, OnQuery, &demo);
    lyRegisterEventHandler(demo.context, &ticket, OnEvent, &demo);
    printf("demo: handlers registered; enabling the connection\n");
    /* Comes after the three registrations, so that the first state change already finds its
       handler. */
    lyEnableConnection(demo.context);

    /* The state can change only inside Pump, through OnStateChanged. Single steps let the loop
       notice it at once instead of after the full five seconds. */
    for (unsigned waited = 0; waited < 5000 && demo.state != LY_CONNECTIONSTATE_CONNECTED; waited += PUMP_MS) {
        Pump(&demo, PUMP_MS, NULL);
    }
    /* Remembered now, because disabling the connection below may change the state and the exit
       code asks whether there ever was one. */
    connected = demo.state == LY_CONNECTIONSTATE_CONNECTED;
    if (!connected) printf("demo: no engine answered; is lyra-engine-sim running?\n");

    if (connected) {
        lyCreateCommand(demo.context, &command, LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL);
        printf("-> command 14 (launch configuration tool)\n");
        lyExecuteCommandAsync(command, OnCommandDone, &demo);
        lyReleaseObject(&command);
        Pump(&demo, 2000, &demo.commandDone);
        printf("demo: listening for %u ms\n", listenMs);
        Pump(&demo, listenMs, NULL);
    }

    printf("demo: %d queries answered, %d snapshots committed, %d events; disabling\n", demo.queries, demo.committed,
           demo.events);
    lyDisableConnection(demo.context);
    /* Runs the callbacks that disabling has queued while the context and demo still exist. */
    Pump(&demo, 0, NULL);
    result = lyReleaseContext(&demo.context);
    printf("demo: lyReleaseContext -> %d\n", (int)result);
    result = lyUninitializeLyra();
    printf("demo: lyUninitializeLyra -> %d\n", (int)result);
    /* Success takes a connection, an answer to the command and a successful uninitialise. The
       result of releasing the context is only printed. */
    return connected && demo.commandDone && result == LY_RESULT_OK ? 0 : 1;
}
