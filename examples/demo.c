/* A small application on the public header alone: it connects to the
 * engine, answers each query, listens to events, executes a command and
 * prints what happens, "->" for what it sends and "<-" for what it gets.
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
    struct timespec pause = {0, (long)ms * 1000000L};
    nanosleep(&pause, NULL);
}
#endif

#include "lyra/client.h"

#define PUMP_MS 10

typedef struct Demo {
    lyContext* context;
    LY_CONNECTIONSTATE state;
    int queries;
    int events;
    int committed;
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
    if (level >= LY_LOGLEVEL_WARNING) printf("   lyra log [%s] %s\n", scope, message);
}

/* The "Id" the engine gave a query or event; -1 when it has none. */
static int IdOf(LY_CONSTHANDLE hAsyncData) {
    lyProperty* property = NULL;
    int id = -1;
    if (lyGetProperty(hAsyncData, &property, "Id") != LY_RESULT_OK) return -1;
    if (lyGetPropertyValueAsInteger(property, &id) != LY_RESULT_OK) return -1;
    return id;
}

static LY_RESULT ResultOf(LY_CONSTHANDLE hAsyncData) {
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
    printf("<- snapshot for query #%d committed: result %d\n", (int)(intptr_t)userParam, (int)ResultOf(hAsyncData));
}

/* Snapshots are not built into the library yet: a command of type 6 (commit
 * snapshot) with a small property bag as its data stands in for one. */
static void OnQuery(LY_CONSTHANDLE hQuery, void* userParam) {
    Demo* demo = (Demo*)userParam;
    LY_HANDLE content = LY_EMPTY_HANDLE;
    LY_HANDLE command = LY_EMPTY_HANDLE;
    LY_HANDLE bag = LY_EMPTY_HANDLE;
    lyProperty* property = NULL;
    const int id = IdOf(hQuery);
    ++demo->queries;
    printf("<- query #%d", id);
    if (lyGetAsyncDataContent(hQuery, &content) == LY_RESULT_NOTFOUND) printf(" (no typed query content yet)");
    printf("\n");
    if (content != LY_EMPTY_HANDLE) lyReleaseObject(&content);

    lyCreateCommand(demo->context, &command, LY_COMMANDTYPE_COMMITSNAPSHOT);
    lyCreatePropertyBag(demo->context, &bag, LY_PROPERTYBAGTYPE_OBJECT);
    lyCreateProperty(bag, &property, "QueryId");
    lySetPropertyValueAsInteger(property, id);
    lyCreateProperty(bag, &property, "Note");
    lySetPropertyValueAsString(property, "a property bag standing in for a snapshot");
    lySetCommandData(command, bag);
    if (lyExecuteCommandAsync(command, OnSnapshotCommitted, (void*)(intptr_t)id) == LY_RESULT_OK) {
        ++demo->committed;
        printf("-> snapshot for query #%d committed (command 6 with a property bag: snapshots are not built yet)\n",
               id);
    }
    lyReleaseObject(&bag);
    lyReleaseObject(&command);
}

static void OnEvent(LY_CONSTHANDLE hEvent, void* userParam) {
    Demo* demo = (Demo*)userParam;
    ++demo->events;
    printf("<- event #%d\n", IdOf(hEvent));
}

static void OnCommandDone(LY_CONSTHANDLE hAsyncData, void* userParam) {
    Demo* demo = (Demo*)userParam;
    demo->commandDone = 1;
    printf("<- command 14 (launch configuration tool): result %d\n", (int)ResultOf(hAsyncData));
}

/* Runs the scheduled callbacks for about that long, or until *done is set. */
static void Pump(Demo* demo, unsigned ms, const int* done) {
    for (unsigned waited = 0; waited < ms && (done == NULL || !*done); waited += PUMP_MS) {
        lyPerformScheduledJobs(demo->context);
        SleepMs(PUMP_MS);
    }
    lyPerformScheduledJobs(demo->context);
}

int main(int argc, char** argv) {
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
    lyEnableConnection(demo.context);

    for (unsigned waited = 0; waited < 5000 && demo.state != LY_CONNECTIONSTATE_CONNECTED; waited += PUMP_MS) {
        Pump(&demo, PUMP_MS, NULL);
    }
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
    Pump(&demo, 0, NULL);
    result = lyReleaseContext(&demo.context);
    printf("demo: lyReleaseContext -> %d\n", (int)result);
    result = lyUninitializeLyra();
    printf("demo: lyUninitializeLyra -> %d\n", (int)result);
    return connected && demo.commandDone && result == LY_RESULT_OK ? 0 : 1;
}
