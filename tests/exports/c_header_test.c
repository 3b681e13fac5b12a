/* The public header compiles as C and its entry points link. */
#include <stddef.h>

#include "lyra/client.h"

/* The parameter and event structures in their field order, laid out as on
 * every 64-bit target the library is built for. */
#define LY_EXPECT_OFFSET(type, field, offset) \
    _Static_assert(offsetof(type, field) == (offset), #type "." #field " moved")
/* Catches what the offset checks can't: a field added at the end, or different padding there. Both
   checks run while compiling, so a mismatch stops the build and no run is needed. */
#define LY_EXPECT_SIZE(type, size) _Static_assert(sizeof(type) == (size), #type " changed its size")

LY_EXPECT_OFFSET(LY_ACTIVATABLEPARAMS, IsSmallItemDetectionEnabled, 4);
LY_EXPECT_SIZE(LY_ACTIVATABLEPARAMS, 8);
LY_EXPECT_OFFSET(LY_PANNABLEPARAMS, Profile, 4);
LY_EXPECT_OFFSET(LY_PANNABLEPARAMS, PeakVelocity, 8);
LY_EXPECT_OFFSET(LY_PANNABLEPARAMS, PanDirectionsAvailable, 16);
LY_EXPECT_SIZE(LY_PANNABLEPARAMS, 24);
LY_EXPECT_SIZE(LY_GAZEPOINTDATAPARAMS, 4);
LY_EXPECT_OFFSET(LY_GAZEAWAREPARAMS, DelayTime, 8);
LY_EXPECT_SIZE(LY_GAZEAWAREPARAMS, 16);
LY_EXPECT_SIZE(LY_FIXATIONDATAPARAMS, 4);
LY_EXPECT_OFFSET(LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS, HasActivationFocus, 4);
LY_EXPECT_SIZE(LY_GAZEAWAREEVENTPARAMS, 4);
LY_EXPECT_OFFSET(LY_PANNABLEPANEVENTPARAMS, PanVelocityY, 8);
LY_EXPECT_OFFSET(LY_PANNABLESTEPEVENTPARAMS, PanStepY, 8);
LY_EXPECT_OFFSET(LY_PANNABLESTEPEVENTPARAMS, PanStepDuration, 16);
LY_EXPECT_SIZE(LY_PANNABLEHANDSFREEEVENTPARAMS, 4);
LY_EXPECT_OFFSET(LY_GAZEPOINTDATAEVENTPARAMS, Timestamp, 8);
LY_EXPECT_OFFSET(LY_GAZEPOINTDATAEVENTPARAMS, X, 16);
LY_EXPECT_OFFSET(LY_GAZEPOINTDATAEVENTPARAMS, Y, 24);
LY_EXPECT_OFFSET(LY_FIXATIONDATAEVENTPARAMS, EventType, 4);
LY_EXPECT_OFFSET(LY_FIXATIONDATAEVENTPARAMS, Timestamp, 8);
LY_EXPECT_OFFSET(LY_FIXATIONDATAEVENTPARAMS, X, 16);
LY_EXPECT_OFFSET(LY_FIXATIONDATAEVENTPARAMS, Y, 24);
/* Worked through with eight-byte coordinates: the two flags end at 16, and each position takes 24
   bytes. The left eye is therefore at 16 and normalized at 40, the right eye at 64 and normalized
   at 88. The last Z is at 88 + 16 = 104 and ends at 112, the size expected below. */
LY_EXPECT_OFFSET(LY_EYEPOSITIONDATAEVENTPARAMS, HasLeftEyePosition, 8);
LY_EXPECT_OFFSET(LY_EYEPOSITIONDATAEVENTPARAMS, HasRightEyePosition, 12);
LY_EXPECT_OFFSET(LY_EYEPOSITIONDATAEVENTPARAMS, LeftEyePositionX, 16);
LY_EXPECT_OFFSET(LY_EYEPOSITIONDATAEVENTPARAMS, LeftEyePositionNormalizedX, 40);
LY_EXPECT_OFFSET(LY_EYEPOSITIONDATAEVENTPARAMS, RightEyePositionX, 64);
LY_EXPECT_OFFSET(LY_EYEPOSITIONDATAEVENTPARAMS, RightEyePositionNormalizedZ, 104);
LY_EXPECT_SIZE(LY_EYEPOSITIONDATAEVENTPARAMS, 112);
LY_EXPECT_OFFSET(LY_VECTOR2, Y, 8);
LY_EXPECT_SIZE(LY_VECTOR2, 16);
LY_EXPECT_OFFSET(LY_SIZE2, Height, 8);
LY_EXPECT_SIZE(LY_SIZE2, 16);

/* Each listed operation is declared in the headers with the listed types: C
 * refuses a second declaration of conflicting types. */
#define LY_OPERATION(Name, Parameters) LY_API LY_RESULT ly##Name Parameters;
#include "lyra/operations.h"
#undef LY_OPERATION

/* The exit code is the test's result: 1 at the first check that fails, 0 when all hold. Nothing
   here initialises the library, and the refusals expected below depend on that. */
int main(void) {
    /* Starts as the opposite of the expected answer, so the check below also proves that the call
       wrote its result. */
    LY_BOOL initialized = LY_TRUE;
    LY_RECT rect = {0.0, 0.0, 1.0, 1.0};
    LY_BEHAVIORTYPE behaviorType = LY_BEHAVIORTYPE_GAZEAWARE;
    LY_NOTIFICATIONTYPE notificationType = LY_NOTIFICATIONTYPE_STATECHANGED;
    LY_LYRAAVAILABILITY availability = (LY_LYRAAVAILABILITY)0;
    LY_HANDLE command = LY_EMPTY_HANDLE;
    /* Setting a hook hands back the one it replaces, so NULL is put in briefly to read the current
       hook, which the next line restores. */
    lyWriteLogMessageHook previous = lySetWriteLogMessageHook(NULL);
    lySetWriteLogMessageHook(previous);
    (void)rect;
    /* C leaves the size of an enumeration to the compiler, while callers and library must agree on
       it. */
    if (sizeof(LY_RESULT) != 4 || sizeof(LY_LOGLEVEL) != 4 || sizeof(LY_PANNABLEEVENTTYPE) != 4) return 1;
    if (sizeof(LY_ACTIONTYPE) != 4 || sizeof(LY_CONFIGURATIONTOOL) != 4) return 1;
    /* These two work before the library is initialised. */
    if (lyGetLyraAvailability(&availability) != LY_RESULT_OK || availability < LY_LYRAAVAILABILITY_NOTAVAILABLE ||
        availability > LY_LYRAAVAILABILITY_RUNNING) {
        return 1;
    }
    /* The refusal has to concern the unknown module name, not the missing initialisation. */
    if (lyEnableMonoCallbacks("lyra-no-such-module") != LY_RESULT_INVALIDARGUMENT) return 1;
    /* Here the missing initialisation must be what is reported, even though NULL is passed; the
       empty handles below expect the same. */
    if (lyCreateActionCommand(NULL, &command, LY_ACTIONTYPE_HIGHEST) != LY_RESULT_ENVIRONMENTNOTINITIALIZED) return 1;
    if (lyIsLyraInitialized(&initialized) != LY_RESULT_OK || initialized != LY_FALSE) return 1;
    if (lyGetBehaviorType(LY_EMPTY_HANDLE, &behaviorType) != LY_RESULT_ENVIRONMENTNOTINITIALIZED) return 1;
    if (lyGetNotificationType(LY_EMPTY_HANDLE, &notificationType) != LY_RESULT_ENVIRONMENTNOTINITIALIZED) return 1;
    if (lyRegisterStateObserver(NULL, LY_STATEPATH_EYETRACKING) != LY_RESULT_ENVIRONMENTNOTINITIALIZED) return 1;
    /* Passes only if a log hook was already in place before the first call replaced it. */
    return previous != NULL ? 0 : 1;
}
