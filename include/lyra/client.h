/*
 * Lyra Client: the C interface of Varno.Lyra.Client.
 *
 * Every operation returns an LY_RESULT and never lets an exception out.
 * Each one also comes with a hook setter (lySet<Op>Hook) that replaces its
 * implementation and returns the previous one.
 */
#ifndef LYRA_CLIENT_H
#define LYRA_CLIENT_H

/* Laid out by hand: clang-format cannot read the enumerations LY_ENUM makes. */
/* clang-format off */

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(LY_BUILDING_LIBRARY)
/* LY_BUILDING_LIBRARY belongs to the library's own build; an application that defined it would
   declare these functions as its own exports. */
#    define LY_API __declspec(dllexport)
#  else
#    define LY_API __declspec(dllimport)
#  endif
#else
/* Keeps the entry points visible even when the library is built with hidden visibility as the
   default. */
#  define LY_API __attribute__((visibility("default")))
#endif

/* Enumerations are 32 bits wide in C and C++ alike; C++ gets a fixed
 * underlying type so that out-of-range values passed in stay well defined. */
#ifdef __cplusplus
#  define LY_ENUM(tag) enum tag : int32_t
#  define LY_EMPTY_HANDLE nullptr
#else
/* Plain C relies on the compiler's choice of type here; the values all fit an int. */
#  define LY_ENUM(tag) enum tag
#  define LY_EMPTY_HANDLE NULL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Success is 2 and no code is 0, so compare with LY_RESULT_OK and never test a result for truth or
   zero: an unknown error is 1 and would pass as true. The unused numbers in between are not free
   to close up, since applications are compiled against these values. */
typedef LY_ENUM(LY_RESULT_) {
    LY_RESULT_UNKNOWNERROR = 1,
    LY_RESULT_OK = 2,
    LY_RESULT_ENVIRONMENTNOTINITIALIZED = 3,
    LY_RESULT_ENVIRONMENTALREADYINITIALIZED = 4,
    LY_RESULT_ENVIRONMENTSTILLINUSE = 5,
    LY_RESULT_INVALIDARGUMENT = 6,
    LY_RESULT_NOTFOUND = 8,
    LY_RESULT_BUFFERTOOSMALL = 9,
    LY_RESULT_DUPLICATEPROPERTY = 10,
    LY_RESULT_DUPLICATEBOUNDS = 11,
    LY_RESULT_DUPLICATEBEHAVIOR = 12,
    LY_RESULT_DUPLICATEINTERACTOR = 13,
    LY_RESULT_INVALIDPROPERTYTYPE = 16,
    LY_RESULT_INVALIDPROPERTYNAME = 17,
    LY_RESULT_CALLEDFROMCALLBACKTHREAD = 21,
    LY_RESULT_INVALIDBOUNDSTYPE = 22,
    LY_RESULT_INVALIDBEHAVIORTYPE = 23,
    LY_RESULT_CLEANUPTIMEDOUT = 24,
    LY_RESULT_OBJECTTRACKINGNOTENABLED = 25,
    LY_RESULT_CANCELLED = 28,
    LY_RESULT_WRONGSCHEDULINGMODE = 29,
    LY_RESULT_MASKTOOLARGE = 30
} LY_RESULT;

/* A fixed 32-bit integer and not the language's own bool, so the structures below have one layout
   in C and C++. */
typedef int32_t LY_BOOL;
#define LY_FALSE 0
#define LY_TRUE 1

/* Handles. */
typedef struct lyInteractionObject lyInteractionObject;
typedef struct lyContext lyContext;
typedef struct lyProperty lyProperty;
/* The structure behind a handle is only declared here, so applications can pass handles around but
   not look inside or copy the object. */
typedef lyInteractionObject* LY_HANDLE;
/* The form in which callbacks receive their data: readable, but not accepted where a call wants an
   LY_HANDLE to change or release. */
typedef const lyInteractionObject* LY_CONSTHANDLE;

/* The header every handle points at: a type tag, then an alive word. */
#define LY_OBJECT_TAG_BASE 0x305D0000u
/* Contexts and properties carry one fixed tag each, both outside the 0x305D0000 range of the
   interaction objects, so the first word tells the three kinds of handle apart. */
#define LY_CONTEXT_TAG 0x03779F9Bu
#define LY_PROPERTY_TAG 0x004662E9u

/* Two separate ranges, 1 to 12 and from 10000000 up. The numbers mean something only within this
   enumeration: 10000000 is a message here but a notification in LY_MESSAGETYPE. */
typedef LY_ENUM(LY_INTERACTIONOBJECTTYPE_) {
    LY_INTERACTIONOBJECTTYPE_SNAPSHOT = 1,
    LY_INTERACTIONOBJECTTYPE_INTERACTOR = 2,
    LY_INTERACTIONOBJECTTYPE_QUERY = 3,
    LY_INTERACTIONOBJECTTYPE_EVENT = 4,
    LY_INTERACTIONOBJECTTYPE_BEHAVIOR = 5,
    LY_INTERACTIONOBJECTTYPE_BOUNDS = 6,
    LY_INTERACTIONOBJECTTYPE_PROPERTYBAG = 7,
    LY_INTERACTIONOBJECTTYPE_COMMAND = 8,
    LY_INTERACTIONOBJECTTYPE_STATEBAG = 9,
    LY_INTERACTIONOBJECTTYPE_NOTIFICATION = 10,
    LY_INTERACTIONOBJECTTYPE_MASK = 11,
    LY_INTERACTIONOBJECTTYPE_ASYNCDATA = 12,
    LY_INTERACTIONOBJECTTYPE_MESSAGE = 10000000,
    LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER = 10000001
} LY_INTERACTIONOBJECTTYPE;

/* Says what a message is about and is not interchangeable with the object types: a query is 1 here
   and 3 there. */
typedef LY_ENUM(LY_MESSAGETYPE_) {
    LY_MESSAGETYPE_QUERY = 1,
    LY_MESSAGETYPE_EVENT = 2,
    LY_MESSAGETYPE_NOTIFICATION = 10000000,
    LY_MESSAGETYPE_REQUEST = 10000001,
    LY_MESSAGETYPE_RESPONSE = 10000002
} LY_MESSAGETYPE;

/* Values other than these pass through as the engine sends them. */
typedef LY_ENUM(LY_NOTIFICATIONTYPE_) {
    LY_NOTIFICATIONTYPE_STATECHANGED = 1
} LY_NOTIFICATIONTYPE;

/* The numbers 9, 10 and 13 are not defined here, so a table indexed by command type must allow for
   holes. */
typedef LY_ENUM(LY_COMMANDTYPE_) {
    LY_COMMANDTYPE_EXECUTEACTION = 1,
    LY_COMMANDTYPE_SETSTATE = 2,
    LY_COMMANDTYPE_GETSTATE = 3,
    LY_COMMANDTYPE_REGISTERSTATEOBSERVER = 4,
    LY_COMMANDTYPE_UNREGISTERSTATEOBSERVER = 5,
    LY_COMMANDTYPE_COMMITSNAPSHOT = 6,
    LY_COMMANDTYPE_ENABLEBUILTINKEYS = 7,
    LY_COMMANDTYPE_DISABLEBUILTINKEYS = 8,
    LY_COMMANDTYPE_REGISTERQUERYHANDLER = 11,
    LY_COMMANDTYPE_UNREGISTERQUERYHANDLER = 12,
    LY_COMMANDTYPE_LAUNCHCONFIGURATIONTOOL = 14
} LY_COMMANDTYPE;

typedef LY_ENUM(LY_REQUESTTYPE_) {
    LY_REQUESTTYPE_COMMAND = 1
} LY_REQUESTTYPE;

/* There are three ways of not being connected besides plain disconnection, so test for CONNECTED
   and not for the absence of DISCONNECTED. */
typedef LY_ENUM(LY_CONNECTIONSTATE_) {
    LY_CONNECTIONSTATE_CONNECTED = 1,
    LY_CONNECTIONSTATE_DISCONNECTED = 2,
    LY_CONNECTIONSTATE_TRYINGTOCONNECT = 3,
    LY_CONNECTIONSTATE_SERVERVERSIONTOOLOW = 4,
    LY_CONNECTIONSTATE_SERVERVERSIONTOOHIGH = 5
} LY_CONNECTIONSTATE;

typedef LY_ENUM(LY_LYRAAVAILABILITY_) {
    LY_LYRAAVAILABILITY_NOTAVAILABLE = 1,
    LY_LYRAAVAILABILITY_NOTRUNNING = 2,
    LY_LYRAAVAILABILITY_RUNNING = 3
} LY_LYRAAVAILABILITY;

/* Also the key for picking one behavior out of an event, as the demo does with 1 and 3. */
typedef LY_ENUM(LY_BEHAVIORTYPE_) {
    LY_BEHAVIORTYPE_GAZEPOINTDATA = 1,
    LY_BEHAVIORTYPE_EYEPOSITIONDATA = 2,
    LY_BEHAVIORTYPE_GAZEAWARE = 3,
    LY_BEHAVIORTYPE_ACTIVATABLE = 4,
    LY_BEHAVIORTYPE_PANNABLE = 5,
    LY_BEHAVIORTYPE_FIXATIONDATA = 6
} LY_BEHAVIORTYPE;

/* Behavior parameters and the events behaviors report. Modes, profiles and
 * direction sets are the engine's numbers: the library stores and returns
 * every field unchanged. */
typedef struct LY_ACTIVATABLEPARAMS {
    LY_BOOL IsTentativeFocusEnabled;
    LY_BOOL IsSmallItemDetectionEnabled;
} LY_ACTIVATABLEPARAMS;

/* Field order and widths are part of the binary interface. Where double is aligned to 8 bytes, the
   first two fields fill 8, PeakVelocity the next 8, and the last field 4 plus 4 of padding, 24 in
   all; reordering would break applications already compiled. */
typedef struct LY_PANNABLEPARAMS {
    LY_BOOL PanHandsFree;
    int32_t Profile;
    double PeakVelocity;
    int32_t PanDirectionsAvailable;
} LY_PANNABLEPARAMS;

typedef struct LY_GAZEPOINTDATAPARAMS {
    int32_t GazePointDataMode;
} LY_GAZEPOINTDATAPARAMS;

typedef struct LY_GAZEAWAREPARAMS {
    int32_t GazeAwareMode;
    double DelayTime;
} LY_GAZEAWAREPARAMS;

typedef struct LY_FIXATIONDATAPARAMS {
    int32_t FixationDataMode;
} LY_FIXATIONDATAPARAMS;

/* The only value is 2, so a zeroed or counted-from-one variable does not name a valid event type. */
typedef LY_ENUM(LY_ACTIVATABLEEVENTTYPE_) {
    LY_ACTIVATABLEEVENTTYPE_ACTIVATIONFOCUSCHANGED = 2
} LY_ACTIVATABLEEVENTTYPE;

/* The three kinds match the three pannable event structures below, which differ in size and
   fields; find out the kind before choosing which one to read. */
typedef LY_ENUM(LY_PANNABLEEVENTTYPE_) {
    LY_PANNABLEEVENTTYPE_PAN = 1,
    LY_PANNABLEEVENTTYPE_STEP = 2,
    LY_PANNABLEEVENTTYPE_HANDSFREE = 3
} LY_PANNABLEEVENTTYPE;

typedef struct LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS {
    LY_BOOL HasTentativeActivationFocus;
    LY_BOOL HasActivationFocus;
} LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS;

typedef struct LY_GAZEAWAREEVENTPARAMS {
    LY_BOOL HasGaze;
} LY_GAZEAWAREEVENTPARAMS;

typedef struct LY_PANNABLEPANEVENTPARAMS {
    double PanVelocityX;
    double PanVelocityY;
} LY_PANNABLEPANEVENTPARAMS;

typedef struct LY_PANNABLESTEPEVENTPARAMS {
    double PanStepX;
    double PanStepY;
    double PanStepDuration;
} LY_PANNABLESTEPEVENTPARAMS;

typedef struct LY_PANNABLEHANDSFREEEVENTPARAMS {
    LY_BOOL PanHandsFree;
} LY_PANNABLEHANDSFREEEVENTPARAMS;

typedef struct LY_GAZEPOINTDATAEVENTPARAMS {
    int32_t GazePointDataMode;
    double Timestamp;
    double X;
    double Y;
} LY_GAZEPOINTDATAEVENTPARAMS;

typedef struct LY_FIXATIONDATAEVENTPARAMS {
    int32_t FixationDataMode;
    int32_t EventType;
    double Timestamp;
    double X;
    double Y;
} LY_FIXATIONDATAEVENTPARAMS;

/* An eye that was not seen has its flag 0 and its six values 0.0; a seen eye
 * without normalized values has those three NaN. */
typedef struct LY_EYEPOSITIONDATAEVENTPARAMS {
    double Timestamp;
    /* Look at the two flags before the coordinates, because 0.0 by itself does not say whether the
       eye was seen. The eyes are independent: one may be present without the other. */
    LY_BOOL HasLeftEyePosition;
    LY_BOOL HasRightEyePosition;
    double LeftEyePositionX;
    double LeftEyePositionY;
    double LeftEyePositionZ;
    /* NaN compares unequal even to itself, so use isnan on these three and not ==. */
    double LeftEyePositionNormalizedX;
    double LeftEyePositionNormalizedY;
    double LeftEyePositionNormalizedZ;
    double RightEyePositionX;
    double RightEyePositionY;
    double RightEyePositionZ;
    double RightEyePositionNormalizedX;
    double RightEyePositionNormalizedY;
    double RightEyePositionNormalizedZ;
} LY_EYEPOSITIONDATAEVENTPARAMS;

/* Having no bounds is the explicit value 1; a zero-filled variable names no bounds type at all. */
typedef LY_ENUM(LY_BOUNDSTYPE_) {
    LY_BOUNDSTYPE_NONE = 1,
    LY_BOUNDSTYPE_RECTANGULAR = 2
} LY_BOUNDSTYPE;

typedef LY_ENUM(LY_MASKTYPE_) {
    LY_MASKTYPE_DEFAULT = 1
} LY_MASKTYPE;

typedef LY_ENUM(LY_PROPERTYBAGTYPE_) {
    LY_PROPERTYBAGTYPE_OBJECT = 1,
    LY_PROPERTYBAGTYPE_ARRAY = 2
} LY_PROPERTYBAGTYPE;

/* An empty property has a type of its own, 1, so 0 never stands for "no value yet". */
typedef LY_ENUM(LY_PROPERTYVALUETYPE_) {
    LY_PROPERTYVALUETYPE_EMPTY = 1,
    LY_PROPERTYVALUETYPE_OBJECT = 2,
    LY_PROPERTYVALUETYPE_INTEGER = 3,
    LY_PROPERTYVALUETYPE_REAL = 4,
    LY_PROPERTYVALUETYPE_STRING = 5,
    LY_PROPERTYVALUETYPE_BLOB = 6
} LY_PROPERTYVALUETYPE;

/* Bits that can be combined, unlike the types above: 3 means both built-in and custom copy. A new
   flag needs the next free power of two, 4. */
typedef LY_ENUM(LY_PROPERTYFLAGS_) {
    LY_PROPERTYFLAG_NONE = 0,
    LY_PROPERTYFLAG_BUILTIN = 1,
    LY_PROPERTYFLAG_CUSTOMCOPY = 2
} LY_PROPERTYFLAGS;

/* A corner with a size, not two corners: X 210 and Width 180 reach to 390. */
typedef struct LY_RECT {
    double X;
    double Y;
    double Width;
    double Height;
} LY_RECT;

typedef struct LY_VECTOR2 {
    double X;
    double Y;
} LY_VECTOR2;

typedef struct LY_SIZE2 {
    double Width;
    double Height;
} LY_SIZE2;

/* State paths the engine keeps; any other path may be used as well. */
#define LY_STATEPATH_EYETRACKING "eyeTracking"
/* This path and the next four extend "eyeTracking" by a dot and a name, so the prefix has to be
   kept in step with the one above. */
#define LY_STATEPATH_EYETRACKINGSCREENBOUNDS "eyeTracking.screenBounds"
#define LY_STATEPATH_EYETRACKINGDISPLAYSIZE "eyeTracking.displaySize"
#define LY_STATEPATH_EYETRACKINGSTATE "eyeTracking.state"
#define LY_STATEPATH_EYETRACKINGPROFILENAME "eyeTracking.profileName"
#define LY_STATEPATH_EYETRACKINGCONFIGURATIONSTATUS "eyeTracking.configurationStatus"
#define LY_STATEPATH_ENGINEVERSION "engineVersion"
#define LY_STATEPATH_USERPRESENCE "userPresence"
#define LY_STATEPATH_FAILEDACTION "failedAction"
#define LY_STATEPATH_STATUS_INTERACTION_INTERACTIONMODES "status.interaction.interactionModes"

/* Logging. */
typedef LY_ENUM(LY_LOGLEVEL_) {
    /* The numbers rise with severity, and applications filter with comparisons such as level >=
       LY_LOGLEVEL_WARNING; a new level has to fit into that order. */
    LY_LOGLEVEL_DEBUG = 1,
    LY_LOGLEVEL_INFO = 2,
    LY_LOGLEVEL_WARNING = 3,
    LY_LOGLEVEL_ERROR = 4
} LY_LOGLEVEL;

/* Each target is one bit, so several can be chosen at once: 5 is the console and the callback. */
typedef LY_ENUM(LY_LOGTARGET_) {
    LY_LOGTARGET_CONSOLE = 1,
    LY_LOGTARGET_DEBUGGER = 2,
    LY_LOGTARGET_CALLBACK = 4
} LY_LOGTARGET;

typedef void (*LY_LOGCALLBACK)(LY_LOGLEVEL level, const char* scope, const char* message, void* userParam);
typedef void (*LY_DESTROYLOGGINGMODELCALLBACK)(void* userParam);

typedef struct LY_LOGGINGMODEL {
    uint32_t Targets; /* LY_LOGTARGET bits */
    /* Belongs to the callback target; with the console alone it can be NULL. */
    LY_LOGCALLBACK LogCallback;
    LY_DESTROYLOGGINGMODELCALLBACK DestroyLoggingModelCallback;
    void* UserParam;
} LY_LOGGINGMODEL;

/* Threading. Every id that CreateThreadCallback returns, 0 included, names a
 * thread it started; a model that cannot start a thread throws instead. */
typedef void (*LY_THREADENTRY)(void* argument);
/* The model must run entry(argument) exactly once, on a new thread. The library's entry function
   takes ownership of the argument and frees it, so a second run would use freed memory. It also
   first waits for an event that is set only after this callback has returned, so running it in
   place would block forever. */
typedef uint32_t (*LY_CREATETHREADCALLBACK)(LY_THREADENTRY entry, void* argument, void* userParam);
/* Must give the same id that CreateThreadCallback returned for the thread, because running library
   threads are registered under that one. */
typedef uint32_t (*LY_GETCURRENTTHREADIDCALLBACK)(void* userParam);
/* Called from Thread::Join, which ignores the return value, so the callback itself has to wait
   until the thread is finished. */
typedef LY_BOOL (*LY_JOINTHREADCALLBACK)(uint32_t threadId, void* userParam);
/* Called once for each started thread, when its Thread object is destroyed. That can happen on the
   very thread being deleted, as it drops its own registry entry last, so the callback must not
   wait for the thread to end. */
typedef LY_BOOL (*LY_DELETETHREADCALLBACK)(uint32_t threadId, void* userParam);
typedef void (*LY_DESTROYTHREADINGMODELCALLBACK)(void* userParam);

typedef struct LY_THREADINGMODEL {
    LY_CREATETHREADCALLBACK CreateThreadCallback;
    LY_GETCURRENTTHREADIDCALLBACK GetCurrentThreadIdCallback;
    LY_JOINTHREADCALLBACK JoinThreadCallback;
    LY_DELETETHREADCALLBACK DeleteThreadCallback;
    LY_DESTROYTHREADINGMODELCALLBACK DestroyThreadingModelCallback;
    void* UserParam;
} LY_THREADINGMODEL;

/* Scheduling. */
typedef LY_ENUM(LY_SCHEDULINGMODE_) {
    /* Decides where callbacks run. With USERFRAME they wait until the application calls
       lyPerformScheduledJobs, so an application that stops calling it gets none. */
    LY_SCHEDULINGMODE_DIRECTCALL = 1,
    LY_SCHEDULINGMODE_USERFRAME = 2,
    LY_SCHEDULINGMODE_CUSTOM = 3
} LY_SCHEDULINGMODE;

typedef void (*LY_SCHEDULEDJOB)(void* jobArgument);
/* The job and its argument belong together: whoever runs the job has to pass it exactly this
   jobArgument. */
typedef void (*LY_SCHEDULECALLBACK)(LY_SCHEDULEDJOB job, void* jobArgument, void* userParam);

typedef struct LY_SCHEDULINGMODEL {
    LY_SCHEDULINGMODE Mode;
    /* Can be NULL in user-frame mode, where the application fetches the jobs itself. */
    LY_SCHEDULECALLBACK ScheduleCallback;
    /* Takes up a pointer's space ahead of UserParam; removing it would shift that field for
       compiled applications. */
    void* Reserved;
    void* UserParam;
} LY_SCHEDULINGMODEL;

/* Each bit says that the matching model pointer given to lyInitializeLyra is to be used. Logging
   and scheduling together are 1 | 8 = 9; the value 2 is not assigned. In C++ the combination is an
   int and needs a cast back to this type. */
typedef LY_ENUM(LY_LYRACOMPONENTOVERRIDEFLAGS_) {
    LY_LYRACOMPONENTOVERRIDEFLAGS_NONE = 0,
    LY_LYRACOMPONENTOVERRIDEFLAGS_LOGGINGMODEL = 1,
    LY_LYRACOMPONENTOVERRIDEFLAGS_THREADINGMODEL = 4,
    LY_LYRACOMPONENTOVERRIDEFLAGS_SCHEDULINGMODEL = 8
} LY_LYRACOMPONENTOVERRIDEFLAGS;

/* Told which function refused which parameter; the refused call still returns its own LY_RESULT to
   its caller. */
typedef void (*LY_INVALIDARGUMENTHANDLER)(const char* functionName, const char* parameterName, void* userParam);
typedef void (*LY_ASYNCDATACALLBACK)(LY_CONSTHANDLE hAsyncData, void* userParam);
typedef void (*LY_CONNECTIONSTATECHANGEDCALLBACK)(LY_CONNECTIONSTATE state, void* userParam);

/* Operations: each one is an entry point, a hook type and a hook setter. */
#define LY_OPERATION(Name, Parameters)                                        \
    typedef LY_RESULT (*ly##Name##Hook) Parameters;                           \
    LY_API LY_RESULT ly##Name Parameters;                                     \
    LY_API ly##Name##Hook lySet##Name##Hook(ly##Name##Hook implementation);
#include "lyra/operations.h"
#undef LY_OPERATION

#ifdef __cplusplus
} /* extern "C" */

/* The implementations are exported too, under their C++ names. */
#define LY_OPERATION(Name, Parameters) LY_API LY_RESULT ly##Name##_impl Parameters;
#include "lyra/operations.h"
#undef LY_OPERATION
#endif

#endif /* LYRA_CLIENT_H */
