/**
 * @file lyra/behaviors.h
 * @brief Behaviors: their parameters and the data their events carry. Included by lyra/client.h.
 */
#ifndef LYRA_BEHAVIORS_H
#define LYRA_BEHAVIORS_H

/* Laid out by hand, as client.h is. */
/* clang-format off */

/** @defgroup behaviors Behaviors
 *  @brief A behavior's type, the parameters of the five types an application sets, and the data
 *         events carry.
 *
 *  A behavior says how the engine treats its interactor: the application adds behaviors with their
 *  parameters to the interactors of a snapshot (@ref interactorbehaviors), and the engine's
 *  interaction events carry behaviors of the same types holding what happened (@ref events). The
 *  values cross as the small structures below and are kept in the behavior's "Data" bag under the
 *  field names; setting parameters replaces that bag whole.
 *
 *  Modes, profiles, direction sets and event types are the engine's numbers: the library neither
 *  checks nor changes any field, so an ::LY_BOOL of 7 reads back as 7 (the eye-position flags alone
 *  read as 0 or 1), and the meanings and units below are the engine's. Timestamps in events are the
 *  engine's clock.
 *
 *  Every operation of this family checks its structure pointer (6 when NULL) and then the behavior
 *  handle (6 when not a live behavior), and returns:
 *  - ::LY_RESULT_INVALIDBEHAVIORTYPE (23) when the behavior is of another type than the operation's;
 *  - 8 when a value it reads is missing (parameters never set, an event that lacks a field); the
 *    fields read before the missing one are filled in, and a failing read is logged;
 *  - 16 when a value it reads has another type.
 *  All may be called from any thread.
 *  @{ */

/** The types of behavior. An interactor holds at most one of each. */
typedef LY_ENUM(LY_BEHAVIORTYPE_) {
    LY_BEHAVIORTYPE_GAZEPOINTDATA = 1,    /**< Reports the gaze point (::LY_GAZEPOINTDATAEVENTPARAMS); parameters ::LY_GAZEPOINTDATAPARAMS. */
    LY_BEHAVIORTYPE_EYEPOSITIONDATA = 2,  /**< Reports the eyes' positions (::LY_EYEPOSITIONDATAEVENTPARAMS); no parameters. */
    LY_BEHAVIORTYPE_GAZEAWARE = 3,        /**< Reports whether the gaze is on the interactor (::LY_GAZEAWAREEVENTPARAMS); parameters ::LY_GAZEAWAREPARAMS. */
    LY_BEHAVIORTYPE_ACTIVATABLE = 4,      /**< Can be activated by gaze, with focus reports (::LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS); parameters ::LY_ACTIVATABLEPARAMS. */
    LY_BEHAVIORTYPE_PANNABLE = 5,         /**< Can be panned by gaze (pan, step and hands-free events); parameters ::LY_PANNABLEPARAMS. */
    LY_BEHAVIORTYPE_FIXATIONDATA = 6      /**< Reports fixations (::LY_FIXATIONDATAEVENTPARAMS); parameters ::LY_FIXATIONDATAPARAMS. */
} LY_BEHAVIORTYPE;

/** The parameters of an activatable behavior. */
typedef struct LY_ACTIVATABLEPARAMS {
    LY_BOOL IsTentativeFocusEnabled;      /**< Whether the engine reports tentative focus (before the activation focus) too. */
    LY_BOOL IsSmallItemDetectionEnabled;  /**< Whether the engine applies its detection of small items to this one. */
} LY_ACTIVATABLEPARAMS;

/** The parameters of a pannable behavior. */
typedef struct LY_PANNABLEPARAMS {
    LY_BOOL PanHandsFree;           /**< Whether panning follows the gaze alone, without a key. */
    int32_t Profile;                /**< The engine's panning profile, by number. */
    double PeakVelocity;            /**< The highest pan velocity, in the engine's unit. */
    int32_t PanDirectionsAvailable; /**< The directions the content can pan in: the engine's set of direction bits. */
} LY_PANNABLEPARAMS;

/** The parameters of a gaze-point-data behavior. */
typedef struct LY_GAZEPOINTDATAPARAMS {
    int32_t GazePointDataMode; /**< Which gaze point the engine reports (the engine's mode number); echoed in each event. */
} LY_GAZEPOINTDATAPARAMS;

/** The parameters of a gaze-aware behavior. */
typedef struct LY_GAZEAWAREPARAMS {
    int32_t GazeAwareMode; /**< How the engine decides that the gaze is on the interactor (the engine's mode number). */
    double DelayTime;      /**< The delay the engine applies before it reports gaze, in its unit (the examples pass milliseconds). */
} LY_GAZEAWAREPARAMS;

/** The parameters of a fixation-data behavior. */
typedef struct LY_FIXATIONDATAPARAMS {
    int32_t FixationDataMode; /**< Which fixations the engine reports (the engine's mode number); echoed in each event. */
} LY_FIXATIONDATAPARAMS;

/** The kinds of event an activatable behavior reports. Other values pass through as the engine sends them. */
typedef LY_ENUM(LY_ACTIVATABLEEVENTTYPE_) {
    LY_ACTIVATABLEEVENTTYPE_ACTIVATIONFOCUSCHANGED = 2  /**< The activation focus changed: ::LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS. */
} LY_ACTIVATABLEEVENTTYPE;

/** The kinds of event a pannable behavior reports. */
typedef LY_ENUM(LY_PANNABLEEVENTTYPE_) {
    LY_PANNABLEEVENTTYPE_PAN = 1,      /**< A continuous pan: ::LY_PANNABLEPANEVENTPARAMS. */
    LY_PANNABLEEVENTTYPE_STEP = 2,     /**< One step: ::LY_PANNABLESTEPEVENTPARAMS. */
    LY_PANNABLEEVENTTYPE_HANDSFREE = 3 /**< Hands-free panning turned on or off: ::LY_PANNABLEHANDSFREEEVENTPARAMS. */
} LY_PANNABLEEVENTTYPE;

/** An activatable behavior's focus change. */
typedef struct LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS {
    LY_BOOL HasTentativeActivationFocus; /**< Whether the interactor now has the tentative focus. */
    LY_BOOL HasActivationFocus;          /**< Whether the interactor now has the activation focus. */
} LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS;

/** A gaze-aware behavior's event. */
typedef struct LY_GAZEAWAREEVENTPARAMS {
    LY_BOOL HasGaze; /**< Whether the gaze is now on the interactor. */
} LY_GAZEAWAREEVENTPARAMS;

/** A pan. */
typedef struct LY_PANNABLEPANEVENTPARAMS {
    double PanVelocityX; /**< Horizontal velocity, in the engine's unit. */
    double PanVelocityY; /**< Vertical velocity, in the engine's unit. */
} LY_PANNABLEPANEVENTPARAMS;

/** A pan step. */
typedef struct LY_PANNABLESTEPEVENTPARAMS {
    double PanStepX;        /**< Horizontal step. */
    double PanStepY;        /**< Vertical step. */
    double PanStepDuration; /**< How long the step should take, in the engine's unit. */
} LY_PANNABLESTEPEVENTPARAMS;

/** Hands-free panning turned on or off. */
typedef struct LY_PANNABLEHANDSFREEEVENTPARAMS {
    LY_BOOL PanHandsFree; /**< Whether hands-free panning is now on. */
} LY_PANNABLEHANDSFREEEVENTPARAMS;

/** A gaze point. */
typedef struct LY_GAZEPOINTDATAEVENTPARAMS {
    int32_t GazePointDataMode; /**< The mode the behavior was committed with. */
    double Timestamp;          /**< When, on the engine's clock. */
    double X;                  /**< Horizontal position, in the engine's screen coordinates. */
    double Y;                  /**< Vertical position. */
} LY_GAZEPOINTDATAEVENTPARAMS;

/** A fixation event. */
typedef struct LY_FIXATIONDATAEVENTPARAMS {
    int32_t FixationDataMode; /**< The mode the behavior was committed with. */
    int32_t EventType;        /**< The engine's kind of fixation event, by number ("FixationDataEventType"). */
    double Timestamp;         /**< When, on the engine's clock. */
    double X;                 /**< Horizontal position, in the engine's screen coordinates. */
    double Y;                 /**< Vertical position. */
} LY_FIXATIONDATAEVENTPARAMS;

/** The eyes' positions. An eye that was not seen has its flag 0 and its six values 0.0; a seen eye
 *  without normalized values has those three NaN. */
typedef struct LY_EYEPOSITIONDATAEVENTPARAMS {
    double Timestamp;                    /**< When, on the engine's clock. */
    LY_BOOL HasLeftEyePosition;          /**< 1 when the left eye was seen, else 0. */
    LY_BOOL HasRightEyePosition;         /**< 1 when the right eye was seen, else 0. */
    double LeftEyePositionX;             /**< Left eye, in the engine's unit and space. */
    double LeftEyePositionY;             /**< Left eye. */
    double LeftEyePositionZ;             /**< Left eye. */
    double LeftEyePositionNormalizedX;   /**< Left eye, normalized as the engine normalizes it. */
    double LeftEyePositionNormalizedY;   /**< Left eye, normalized. */
    double LeftEyePositionNormalizedZ;   /**< Left eye, normalized. */
    double RightEyePositionX;            /**< Right eye, in the engine's unit and space. */
    double RightEyePositionY;            /**< Right eye. */
    double RightEyePositionZ;            /**< Right eye. */
    double RightEyePositionNormalizedX;  /**< Right eye, normalized as the engine normalizes it. */
    double RightEyePositionNormalizedY;  /**< Right eye, normalized. */
    double RightEyePositionNormalizedZ;  /**< Right eye, normalized. */
} LY_EYEPOSITIONDATAEVENTPARAMS;

/**
 * Reads a behavior's type.
 * @param hBehavior the behavior.
 * @param[out] pBehaviorType receives its ::LY_BEHAVIORTYPE.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetBehaviorType(LY_CONSTHANDLE hBehavior, LY_BEHAVIORTYPE* pBehaviorType);

/**
 * Sets an activatable behavior's parameters.
 * @param hBehavior an activatable behavior.
 * @param pParams the parameters, copied.
 * @return 2; 23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetActivatableBehaviorParams(LY_HANDLE hBehavior, const LY_ACTIVATABLEPARAMS* pParams);

/**
 * Reads an activatable behavior's parameters.
 * @param hBehavior an activatable behavior.
 * @param[out] pParams receives them.
 * @return 2; 23 for another type; 8 when they were never set; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetActivatableBehaviorParams(LY_CONSTHANDLE hBehavior, LY_ACTIVATABLEPARAMS* pParams);

/**
 * Reads the kind of event an activatable behavior of an event reports.
 * @param hBehavior an activatable behavior of an event.
 * @param[out] pEventType receives the kind, as the engine sent it.
 * @return 2; 23 for another type; 8 when the behavior carries no event; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetActivatableEventType(LY_CONSTHANDLE hBehavior, LY_ACTIVATABLEEVENTTYPE* pEventType);

/**
 * Reads an activation-focus change.
 * @param hBehavior an activatable behavior of an event.
 * @param[out] pEventParams receives the event.
 * @return 2; 8, quietly and without writing, for an event of another kind; 8 for a missing value;
 *         23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetActivationFocusChangedEventParams(LY_CONSTHANDLE hBehavior,
                                                        LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS* pEventParams);

/**
 * Reads a gaze-aware event.
 * @param hBehavior a gaze-aware behavior of an event.
 * @param[out] pEventParams receives the event.
 * @return 2; 8 for a missing value; 23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetGazeAwareBehaviorEventParams(LY_CONSTHANDLE hBehavior, LY_GAZEAWAREEVENTPARAMS* pEventParams);

/**
 * Sets a pannable behavior's parameters.
 * @param hBehavior a pannable behavior.
 * @param pParams the parameters, copied.
 * @return 2; 23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetPannableBehaviorParams(LY_HANDLE hBehavior, const LY_PANNABLEPARAMS* pParams);

/**
 * Reads a pannable behavior's parameters.
 * @param hBehavior a pannable behavior.
 * @param[out] pParams receives them.
 * @return 2; 23 for another type; 8 when they were never set; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPannableBehaviorParams(LY_CONSTHANDLE hBehavior, LY_PANNABLEPARAMS* pParams);

/**
 * Reads the kind of event a pannable behavior of an event reports.
 * @param hBehavior a pannable behavior of an event.
 * @param[out] pEventType receives the kind, as the engine sent it.
 * @return 2; 23 for another type; 8 when the behavior carries no event; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPannableEventType(LY_CONSTHANDLE hBehavior, LY_PANNABLEEVENTTYPE* pEventType);

/**
 * Reads a pan.
 * @param hBehavior a pannable behavior of an event.
 * @param[out] pEventParams receives the event.
 * @return 2; 8, quietly and without writing, for an event of another kind; 8 for a missing value;
 *         23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPannablePanEventParams(LY_CONSTHANDLE hBehavior, LY_PANNABLEPANEVENTPARAMS* pEventParams);

/**
 * Reads a pan step.
 * @param hBehavior a pannable behavior of an event.
 * @param[out] pEventParams receives the event.
 * @return 2; 8, quietly and without writing, for an event of another kind; 8 for a missing value;
 *         23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPannableStepEventParams(LY_CONSTHANDLE hBehavior, LY_PANNABLESTEPEVENTPARAMS* pEventParams);

/**
 * Reads a change of hands-free panning.
 * @param hBehavior a pannable behavior of an event.
 * @param[out] pEventParams receives the event.
 * @return 2; 8, quietly and without writing, for an event of another kind; 8 for a missing value;
 *         23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPannableHandsFreeEventParams(LY_CONSTHANDLE hBehavior,
                                                   LY_PANNABLEHANDSFREEEVENTPARAMS* pEventParams);

/**
 * Sets a gaze-point-data behavior's parameters.
 * @param hBehavior a gaze-point-data behavior.
 * @param pParams the parameters, copied.
 * @return 2; 23 for another type (a gaze-aware behavior, say); 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetGazePointDataBehaviorParams(LY_HANDLE hBehavior, const LY_GAZEPOINTDATAPARAMS* pParams);

/**
 * Reads a gaze-point-data behavior's parameters.
 * @param hBehavior a gaze-point-data behavior.
 * @param[out] pParams receives them.
 * @return 2; 23 for another type; 8 when they were never set; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetGazePointDataBehaviorParams(LY_CONSTHANDLE hBehavior, LY_GAZEPOINTDATAPARAMS* pParams);

/**
 * Sets a gaze-aware behavior's parameters.
 * @param hBehavior a gaze-aware behavior.
 * @param pParams the parameters, copied.
 * @return 2; 23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetGazeAwareBehaviorParams(LY_HANDLE hBehavior, const LY_GAZEAWAREPARAMS* pParams);

/**
 * Reads a gaze-aware behavior's parameters.
 * @param hBehavior a gaze-aware behavior.
 * @param[out] pParams receives them.
 * @return 2; 23 for another type; 8 when they were never set; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetGazeAwareBehaviorParams(LY_CONSTHANDLE hBehavior, LY_GAZEAWAREPARAMS* pParams);

/**
 * Sets a fixation-data behavior's parameters.
 * @param hBehavior a fixation-data behavior.
 * @param pParams the parameters, copied.
 * @return 2; 23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetFixationDataBehaviorParams(LY_HANDLE hBehavior, const LY_FIXATIONDATAPARAMS* pParams);

/**
 * Reads a fixation-data behavior's parameters.
 * @param hBehavior a fixation-data behavior.
 * @param[out] pParams receives them.
 * @return 2; 23 for another type; 8 when they were never set; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetFixationDataBehaviorParams(LY_CONSTHANDLE hBehavior, LY_FIXATIONDATAPARAMS* pParams);

/**
 * Reads a fixation event.
 * @param hBehavior a fixation-data behavior of an event.
 * @param[out] pEventParams receives the event.
 * @return 2; 8 for a missing value; 23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetFixationDataEventParams(LY_CONSTHANDLE hBehavior, LY_FIXATIONDATAEVENTPARAMS* pEventParams);

/**
 * Reads a gaze point.
 * @param hBehavior a gaze-point-data behavior of an event.
 * @param[out] pEventParams receives the event.
 * @return 2; 8 for a missing value; 23 for another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetGazePointDataEventParams(LY_CONSTHANDLE hBehavior, LY_GAZEPOINTDATAEVENTPARAMS* pEventParams);

/**
 * Reads the eyes' positions: the timestamp and both flags, then each seen eye's position and, when the
 * event has them, its normalized position.
 * @param hBehavior an eye-position-data behavior of an event.
 * @param[out] pEventParams receives the event.
 * @return 2; 8 for a missing value (a seen eye without its position included); 23 for another type;
 *         6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetEyePositionDataEventParams(LY_CONSTHANDLE hBehavior, LY_EYEPOSITIONDATAEVENTPARAMS* pEventParams);

/**
 * Reads the timestamp of the event a behavior belongs to: the behavior's own "Timestamp", which a
 * behavior of any type may carry.
 * @param hBehavior a behavior of an event.
 * @param[out] pTimestamp receives it, on the engine's clock.
 * @return 2; 8 when the behavior has none; 16 when it is not a real; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetBehaviorEventTimestamp(LY_CONSTHANDLE hBehavior, double* pTimestamp);

/** @} */

#endif /* LYRA_BEHAVIORS_H */
