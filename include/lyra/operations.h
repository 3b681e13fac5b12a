/*
 * Every plain operation of the library, one line each: LY_OPERATION(Name, (parameters)).
 * Includers define LY_OPERATION to make the hooks, setters and implementations of
 * the operations or to list them; each operation's documented declaration is in
 * the public header of its family (lyra/client.h includes them all), and
 * api/hooks.cpp stops the build when one is missing or differs from this list.
 * This file deliberately has no include guard.
 */

/* A table, laid out by hand. */
/* clang-format off */

/* Environment */
LY_OPERATION(InitializeLyra, (LY_LYRACOMPONENTOVERRIDEFLAGS overrideFlags, const LY_LOGGINGMODEL* pLoggingModel,
                              const LY_THREADINGMODEL* pThreadingModel, const LY_SCHEDULINGMODEL* pSchedulingModel,
                              void* pReserved))
LY_OPERATION(UninitializeLyra, (void))
LY_OPERATION(IsLyraInitialized, (LY_BOOL* pInitialized))
LY_OPERATION(SetInvalidArgumentHandler, (LY_INVALIDARGUMENTHANDLER handler, void* userParam))
LY_OPERATION(GetLyraAvailability, (LY_LYRAAVAILABILITY* pLyraAvailability))
LY_OPERATION(EnableMonoCallbacks, (const char* monoModuleName))

/* Logging */
LY_OPERATION(WriteLogMessage, (LY_LOGLEVEL level, const char* scope, const char* message))

/* Contexts: lifecycle, names, parameters, tracked objects, scheduled jobs */
LY_OPERATION(CreateContext, (lyContext** phContext, LY_BOOL trackObjects))
LY_OPERATION(ReleaseContext, (lyContext** phContext))
LY_OPERATION(ShutdownContext, (lyContext* hContext, int cleanupTimeout, LY_BOOL logLeakingObjectsInfo))
LY_OPERATION(SetContextName, (lyContext* hContext, const char* name))
LY_OPERATION(GetContextName, (lyContext* hContext, char* pName, int* pNameSize))
LY_OPERATION(SetContextParams, (lyContext* hContext, const lyInteractionObject* hParams))
LY_OPERATION(GetTrackedObjects, (const lyContext* hContext, LY_HANDLE* phObjects, int* pObjectsSize))
LY_OPERATION(PerformScheduledJobs, (lyContext* hContext))

/* Generic objects */
LY_OPERATION(ReleaseObject, (LY_HANDLE* phObject))
LY_OPERATION(GetContext, (LY_CONSTHANDLE hObject, lyContext** phContext))
LY_OPERATION(FormatObjectAsText, (LY_CONSTHANDLE hObject, char* pText, int* pTextSize))
LY_OPERATION(GetObjectType, (LY_CONSTHANDLE hObject, LY_INTERACTIONOBJECTTYPE* phObjectType))
LY_OPERATION(GetObjectTypeName, (LY_CONSTHANDLE hObject, char* pObjectTypeName, int* pObjectTypeNameSize))

/* Property bags and property lists */
LY_OPERATION(CreatePropertyBag, (lyContext* hContext, LY_HANDLE* phBag, LY_PROPERTYBAGTYPE type))
LY_OPERATION(GetPropertyBagType, (LY_CONSTHANDLE hBag, LY_PROPERTYBAGTYPE* pType))
LY_OPERATION(CreateProperty, (LY_HANDLE hObject, lyProperty** phProperty, const char* propertyName))
LY_OPERATION(RemoveProperty, (LY_HANDLE hObject, const char* propertyName))
LY_OPERATION(GetProperty, (LY_CONSTHANDLE hObject, lyProperty** phProperty, const char* propertyName))
LY_OPERATION(GetProperties, (LY_CONSTHANDLE hObject, lyProperty** phProperties, int* pPropertiesSize))
LY_OPERATION(CopyProperties, (LY_CONSTHANDLE hSourceObject, LY_HANDLE hTargetObject))

/* Property values */
LY_OPERATION(GetPropertyName, (const lyProperty* hProperty, char* pName, int* pNameSize))
LY_OPERATION(GetPropertyValueType, (const lyProperty* hProperty, LY_PROPERTYVALUETYPE* pPropertyType))
LY_OPERATION(GetPropertyFlags, (const lyProperty* hProperty, LY_PROPERTYFLAGS* pFlags))
LY_OPERATION(ClearPropertyValue, (lyProperty* hProperty))
LY_OPERATION(SetPropertyValueAsInteger, (lyProperty* hProperty, int))
LY_OPERATION(SetPropertyValueAsReal, (lyProperty* hProperty, double))
LY_OPERATION(SetPropertyValueAsString, (lyProperty* hProperty, const char* stringValue))
LY_OPERATION(SetPropertyValueAsObject, (lyProperty* hProperty, LY_HANDLE hObject))
LY_OPERATION(SetPropertyValueAsBlob, (lyProperty* hProperty, const unsigned char* pBuffer, int blobSize))
LY_OPERATION(GetPropertyValueAsInteger, (const lyProperty* hProperty, int* pIntValue))
LY_OPERATION(GetPropertyValueAsReal, (const lyProperty* hProperty, double* pRealValue))
LY_OPERATION(GetPropertyValueAsObject, (const lyProperty* hProperty, LY_HANDLE* phObject))
LY_OPERATION(GetPropertyValueAsString, (const lyProperty* hProperty, char* pStringValue, int* pStringSize))
LY_OPERATION(GetPropertyValueAsBlob, (const lyProperty* hProperty, unsigned char* pBuffer, int* pBlobSize))

/* Asynchronous data */
LY_OPERATION(GetAsyncDataResultCode, (LY_CONSTHANDLE hAsyncData, LY_RESULT* pResult))
LY_OPERATION(GetAsyncDataContent, (LY_CONSTHANDLE hAsyncData, LY_HANDLE* phObject))

/* Behaviors */
LY_OPERATION(GetBehaviorType, (LY_CONSTHANDLE hBehavior, LY_BEHAVIORTYPE* pBehaviorType))
LY_OPERATION(SetActivatableBehaviorParams, (LY_HANDLE hBehavior, const LY_ACTIVATABLEPARAMS* pParams))
LY_OPERATION(GetActivatableBehaviorParams, (LY_CONSTHANDLE hBehavior, LY_ACTIVATABLEPARAMS* pParams))
LY_OPERATION(GetActivatableEventType, (LY_CONSTHANDLE hBehavior, LY_ACTIVATABLEEVENTTYPE* pEventType))
LY_OPERATION(GetActivationFocusChangedEventParams,
             (LY_CONSTHANDLE hBehavior, LY_ACTIVATIONFOCUSCHANGEDEVENTPARAMS* pEventParams))
LY_OPERATION(GetGazeAwareBehaviorEventParams, (LY_CONSTHANDLE hBehavior, LY_GAZEAWAREEVENTPARAMS* pEventParams))
LY_OPERATION(SetPannableBehaviorParams, (LY_HANDLE hBehavior, const LY_PANNABLEPARAMS* pParams))
LY_OPERATION(GetPannableBehaviorParams, (LY_CONSTHANDLE hBehavior, LY_PANNABLEPARAMS* pParams))
LY_OPERATION(GetPannableEventType, (LY_CONSTHANDLE hBehavior, LY_PANNABLEEVENTTYPE* pEventType))
LY_OPERATION(GetPannablePanEventParams, (LY_CONSTHANDLE hBehavior, LY_PANNABLEPANEVENTPARAMS* pEventParams))
LY_OPERATION(GetPannableStepEventParams, (LY_CONSTHANDLE hBehavior, LY_PANNABLESTEPEVENTPARAMS* pEventParams))
LY_OPERATION(GetPannableHandsFreeEventParams,
             (LY_CONSTHANDLE hBehavior, LY_PANNABLEHANDSFREEEVENTPARAMS* pEventParams))
LY_OPERATION(SetGazePointDataBehaviorParams, (LY_HANDLE hBehavior, const LY_GAZEPOINTDATAPARAMS* pParams))
LY_OPERATION(GetGazePointDataBehaviorParams, (LY_CONSTHANDLE hBehavior, LY_GAZEPOINTDATAPARAMS* pParams))
LY_OPERATION(SetGazeAwareBehaviorParams, (LY_HANDLE hBehavior, const LY_GAZEAWAREPARAMS* pParams))
LY_OPERATION(GetGazeAwareBehaviorParams, (LY_CONSTHANDLE hBehavior, LY_GAZEAWAREPARAMS* pParams))
LY_OPERATION(SetFixationDataBehaviorParams, (LY_HANDLE hBehavior, const LY_FIXATIONDATAPARAMS* pParams))
LY_OPERATION(GetFixationDataBehaviorParams, (LY_CONSTHANDLE hBehavior, LY_FIXATIONDATAPARAMS* pParams))
LY_OPERATION(GetFixationDataEventParams, (LY_CONSTHANDLE hBehavior, LY_FIXATIONDATAEVENTPARAMS* pEventParams))
LY_OPERATION(GetGazePointDataEventParams, (LY_CONSTHANDLE hBehavior, LY_GAZEPOINTDATAEVENTPARAMS* pEventParams))
LY_OPERATION(GetEyePositionDataEventParams,
             (LY_CONSTHANDLE hBehavior, LY_EYEPOSITIONDATAEVENTPARAMS* pEventParams))
LY_OPERATION(GetBehaviorEventTimestamp, (LY_CONSTHANDLE hBehavior, double* pTimestamp))

/* Bounds */
LY_OPERATION(GetBoundsType, (LY_CONSTHANDLE hBounds, LY_BOUNDSTYPE* pBoundsType))
LY_OPERATION(SetRectangularBoundsData, (LY_HANDLE hBounds, double x, double y, double width, double height))
LY_OPERATION(SetRectangularBoundsDataRect, (LY_HANDLE hBounds, const LY_RECT* pRect))
LY_OPERATION(GetRectangularBoundsData,
             (LY_CONSTHANDLE hBounds, double* pX, double* pY, double* pWidth, double* pHeight))
LY_OPERATION(GetRectangularBoundsDataRect, (LY_CONSTHANDLE hBounds, LY_RECT* pRect))
LY_OPERATION(BoundsIntersect,
             (LY_CONSTHANDLE hBounds, double x, double y, double width, double height, LY_BOOL* pIntersects))
LY_OPERATION(BoundsIntersectRect, (LY_CONSTHANDLE hBounds, const LY_RECT* pRect, LY_BOOL* pIntersects))

/* Queries */
LY_OPERATION(GetQueryBounds, (LY_CONSTHANDLE hQuery, LY_HANDLE* phBounds))
LY_OPERATION(GetQueryWindowIdCount, (LY_CONSTHANDLE hQuery, int* pWindowIdsCount))
LY_OPERATION(GetQueryWindowId, (LY_CONSTHANDLE hQuery, int windowIdIndex, char* pWindowId, int* pWindowIdSize))

/* Interaction events */
LY_OPERATION(GetEventInteractorId, (LY_CONSTHANDLE hEvent, char* pInteractorId, int* pInteractorIdSize))
LY_OPERATION(GetEventBehavior, (LY_CONSTHANDLE hEvent, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType))
LY_OPERATION(GetEventBehaviors, (LY_CONSTHANDLE hEvent, LY_HANDLE* phBehaviors, int* pBehaviorsSize))

/* Interactors */
LY_OPERATION(GetInteractorId, (LY_CONSTHANDLE hInteractor, char* pInteractorId, int* pInteractorIdSize))
LY_OPERATION(GetInteractorParentId,
             (LY_CONSTHANDLE hInteractor, char* pInteractorParentId, int* pInteractorParentIdSize))
LY_OPERATION(GetInteractorWindowId,
             (LY_CONSTHANDLE hInteractor, char* pInteractorWindowId, int* pInteractorWindowIdSize))
LY_OPERATION(SetInteractorZ, (LY_HANDLE hInteractor, double z))
LY_OPERATION(GetInteractorZ, (LY_CONSTHANDLE hInteractor, double* pZ))
LY_OPERATION(SetInteractorEnabled, (LY_HANDLE hInteractor, LY_BOOL enabled))
LY_OPERATION(GetInteractorEnabled, (LY_CONSTHANDLE hInteractor, LY_BOOL* pEnabled))
LY_OPERATION(SetInteractorDeleted, (LY_HANDLE hInteractor, LY_BOOL deleted))
LY_OPERATION(GetInteractorDeleted, (LY_CONSTHANDLE hInteractor, LY_BOOL* pDeleted))
LY_OPERATION(CreateInteractorBounds, (LY_HANDLE hInteractor, LY_HANDLE* phBounds, LY_BOUNDSTYPE boundsType))
LY_OPERATION(DeleteInteractorBounds, (LY_HANDLE hInteractor))
LY_OPERATION(GetInteractorBounds, (LY_CONSTHANDLE hInteractor, LY_HANDLE* phBounds))

/* Masks */
LY_OPERATION(CreateMask, (LY_HANDLE hInteractor, LY_HANDLE* phMask, LY_MASKTYPE maskType, int columnCount,
                          int rowCount, const unsigned char* pData))
LY_OPERATION(RemoveMask, (LY_HANDLE hInteractor))
LY_OPERATION(GetMask, (LY_CONSTHANDLE hInteractor, LY_HANDLE* phMask))
LY_OPERATION(GetMaskData, (LY_CONSTHANDLE hMask, int* pColumnCount, int* pRowCount, unsigned char* pData,
                           int* pDataSize))
LY_OPERATION(SetMaskBounds, (LY_HANDLE hInteractor, const LY_RECT* pBounds))
LY_OPERATION(ClearMaskBounds, (LY_HANDLE hInteractor))
LY_OPERATION(GetMaskBounds, (LY_CONSTHANDLE hInteractor, LY_RECT* pBounds))

/* Interactor behaviors */
LY_OPERATION(CreateInteractorBehavior, (LY_HANDLE hInteractor, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType))
LY_OPERATION(RemoveInteractorBehavior, (LY_HANDLE hInteractor, LY_BEHAVIORTYPE behaviorType))
LY_OPERATION(GetInteractorBehavior,
             (LY_CONSTHANDLE hInteractor, LY_HANDLE* phBehavior, LY_BEHAVIORTYPE behaviorType))
LY_OPERATION(GetInteractorBehaviors, (LY_CONSTHANDLE hInteractor, LY_HANDLE* phBehaviors, int* pBehaviorsSize))
LY_OPERATION(CreateActivatableBehavior, (LY_HANDLE hInteractor, const LY_ACTIVATABLEPARAMS* pParams))
LY_OPERATION(CreatePannableBehavior, (LY_HANDLE hInteractor, const LY_PANNABLEPARAMS* pParams))
LY_OPERATION(CreateGazePointDataBehavior, (LY_HANDLE hInteractor, const LY_GAZEPOINTDATAPARAMS* pParams))
LY_OPERATION(CreateFixationDataBehavior, (LY_HANDLE hInteractor, const LY_FIXATIONDATAPARAMS* pParams))
LY_OPERATION(CreateGazeAwareBehavior, (LY_HANDLE hInteractor, const LY_GAZEAWAREPARAMS* pParams))

/* Snapshots */
LY_OPERATION(CreateSnapshot, (lyContext* hContext, LY_HANDLE* phSnapshot))
LY_OPERATION(CreateSnapshotWithQueryBounds, (LY_CONSTHANDLE hQuery, LY_HANDLE* phSnapshot))
LY_OPERATION(CreateSnapshotForQuery, (LY_CONSTHANDLE hQuery, LY_HANDLE* phSnapshot))
LY_OPERATION(CommitSnapshotAsync, (LY_HANDLE hSnapshot, LY_ASYNCDATACALLBACK callback, void* userParam))
LY_OPERATION(CreateInteractor, (LY_HANDLE hSnapshot, LY_HANDLE* phInteractor, const char* interactorId,
                                const char* parentId, const char* windowId))
LY_OPERATION(CreateRectangularInteractor, (LY_HANDLE hSnapshot, LY_HANDLE* phInteractor, const char* interactorId,
                                           LY_RECT* pBounds, const char* parentId, const char* windowId))
LY_OPERATION(RemoveInteractor, (LY_HANDLE hSnapshot, const char* interactorId))
LY_OPERATION(CreateSnapshotBounds, (LY_HANDLE hSnapshot, LY_HANDLE* phBounds, LY_BOUNDSTYPE boundsType))
LY_OPERATION(DeleteSnapshotBounds, (LY_HANDLE hSnapshot))
LY_OPERATION(GetSnapshotBounds, (LY_CONSTHANDLE hSnapshot, LY_HANDLE* phBounds))
LY_OPERATION(GetSnapshotWindowIdCount, (LY_CONSTHANDLE hSnapshot, int* pWindowIdsCount))
LY_OPERATION(GetSnapshotWindowId,
             (LY_CONSTHANDLE hSnapshot, int windowIdIndex, char* pWindowId, int* pWindowIdSize))
LY_OPERATION(AddSnapshotWindowId, (LY_HANDLE hSnapshot, const char* windowId))
LY_OPERATION(GetInteractors, (LY_CONSTHANDLE hSnapshot, LY_HANDLE* phInteractors, int* pInteractorsSize))
LY_OPERATION(CreateGlobalInteractorSnapshot,
             (lyContext* hContext, const char* interactorId, LY_HANDLE* phSnapshot, LY_HANDLE* phInteractor))

/* Commands */
LY_OPERATION(CreateCommand, (lyContext* hContext, LY_HANDLE* phCommand, LY_COMMANDTYPE commandType))
LY_OPERATION(GetCommandType, (LY_CONSTHANDLE hCommand, LY_COMMANDTYPE* pCommandType))
LY_OPERATION(SetCommandData, (LY_HANDLE hCommand, LY_HANDLE hObject))
LY_OPERATION(GetCommandData, (LY_CONSTHANDLE hCommand, LY_HANDLE* phObject))
LY_OPERATION(ExecuteCommandAsync, (LY_HANDLE hCommand, LY_ASYNCDATACALLBACK callback, void* userParam))

/* Notifications */
LY_OPERATION(GetNotificationType, (LY_CONSTHANDLE hNotification, LY_NOTIFICATIONTYPE* pNotificationType))
LY_OPERATION(GetNotificationData, (LY_CONSTHANDLE hNotification, LY_HANDLE* phObject))

/* Connection and handlers */
LY_OPERATION(GetConnectionState, (const lyContext* hContext, LY_CONNECTIONSTATE* pConnectionState))
LY_OPERATION(RegisterConnectionStateChangedHandler,
             (lyContext* hContext, int* pTicket, LY_CONNECTIONSTATECHANGEDCALLBACK handler, void* userParam))
LY_OPERATION(UnregisterConnectionStateChangedHandler, (lyContext* hContext, int ticket))
LY_OPERATION(EnableConnection, (lyContext* hContext))
LY_OPERATION(DisableConnection, (lyContext* hContext))
LY_OPERATION(RegisterMessageHandler, (lyContext* hContext, int* pTicket, LY_MESSAGETYPE messageType,
                                      LY_HANDLE hOptions, LY_ASYNCDATACALLBACK handler, void* userParam))
LY_OPERATION(UnregisterMessageHandler, (lyContext* hContext, int ticket))
LY_OPERATION(RegisterQueryHandler, (lyContext* hContext, int* pTicket, LY_ASYNCDATACALLBACK handler, void* userParam))
LY_OPERATION(UnregisterQueryHandler, (lyContext* hContext, int ticket))
LY_OPERATION(RegisterEventHandler, (lyContext* hContext, int* pTicket, LY_ASYNCDATACALLBACK handler, void* userParam))
LY_OPERATION(UnregisterEventHandler, (lyContext* hContext, int ticket))

/* Engine state: reading and writing it, state bags */
LY_OPERATION(GetStateAsync,
             (lyContext* hContext, const char* statePath, LY_ASYNCDATACALLBACK completionHandler, void* userParam))
LY_OPERATION(GetState, (lyContext* hContext, const char* statePath, LY_HANDLE* phStateBag))
LY_OPERATION(SetStateAsync, (LY_HANDLE hStateBag, LY_ASYNCDATACALLBACK completionHandler, void* userParam))
LY_OPERATION(CreateStateBag, (lyContext* hContext, LY_HANDLE* phStateBag, const char* statePath))
LY_OPERATION(GetStateBagPath, (LY_CONSTHANDLE hStateBag, char* pStatePath, int* pStatePathSize))

/* State values by value path */
LY_OPERATION(GetStateValueAsInteger, (LY_CONSTHANDLE hStateBag, const char* valuePath, int* pIntValue))
LY_OPERATION(GetStateValueAsReal, (LY_CONSTHANDLE hStateBag, const char* valuePath, double* pRealValue))
LY_OPERATION(GetStateValueAsString,
             (LY_CONSTHANDLE hStateBag, const char* valuePath, char* pStringValue, int* pStringSize))
LY_OPERATION(GetStateValueAsRectangle, (LY_CONSTHANDLE hStateBag, const char* valuePath, LY_RECT* pRectValue))
LY_OPERATION(GetStateValueAsVector2, (LY_CONSTHANDLE hStateBag, const char* valuePath, LY_VECTOR2* pVector2Value))
LY_OPERATION(GetStateValueAsSize2, (LY_CONSTHANDLE hStateBag, const char* valuePath, LY_SIZE2* pSizeValue))
LY_OPERATION(SetStateValueAsInteger, (LY_HANDLE hStateBag, const char* valuePath, int intValue))
LY_OPERATION(SetStateValueAsReal, (LY_HANDLE hStateBag, const char* valuePath, double realValue))
LY_OPERATION(SetStateValueAsString, (LY_HANDLE hStateBag, const char* valuePath, const char* stringValue))
LY_OPERATION(SetStateValueAsRectangle, (LY_HANDLE hStateBag, const char* valuePath, const LY_RECT* pRectValue))
LY_OPERATION(SetStateValueAsVector2, (LY_HANDLE hStateBag, const char* valuePath, const LY_VECTOR2* pVector2Value))
LY_OPERATION(SetStateValueAsSize2, (LY_HANDLE hStateBag, const char* valuePath, const LY_SIZE2* pSizeValue))
LY_OPERATION(GetPropertyForStateValue,
             (LY_CONSTHANDLE hStateBag, lyProperty** phProperty, const char* valuePath, LY_BOOL createIfNotFound))

/* State observers and state-changed handlers */
LY_OPERATION(RegisterStateObserver, (lyContext* hContext, const char* statePath))
LY_OPERATION(UnregisterStateObserver, (lyContext* hContext, const char* statePath))
LY_OPERATION(RegisterStateChangedHandler,
             (lyContext* hContext, int* pTicket, const char* statePath, LY_ASYNCDATACALLBACK handler, void* userParam))
LY_OPERATION(UnregisterStateChangedHandler, (lyContext* hContext, int ticket))

/* Actions, built-in keys and the configuration tool */
LY_OPERATION(CreateActionCommand, (lyContext* hContext, LY_HANDLE* phCommand, LY_ACTIONTYPE actionType))
LY_OPERATION(EnableBuiltinKeys,
             (lyContext* hContext, const char* windowId, LY_ASYNCDATACALLBACK callback, void* userParam))
LY_OPERATION(DisableBuiltinKeys,
             (lyContext* hContext, const char* windowId, LY_ASYNCDATACALLBACK callback, void* userParam))
LY_OPERATION(LaunchConfigurationTool,
             (lyContext* hContext, LY_CONFIGURATIONTOOL value, LY_ASYNCDATACALLBACK callback, void* userParam))
