/**
 * @file lyra/objects.h
 * @brief What every interaction object supports, property bags, property values and asynchronous
 *        data. Included by lyra/client.h.
 */
#ifndef LYRA_OBJECTS_H
#define LYRA_OBJECTS_H

/* Laid out by hand, as client.h is. */
/* clang-format off */

/** @defgroup objects Generic objects
 *  @brief Releasing a handle, an object's type, type name, text form and context.
 *
 *  Every interaction object is a set of named properties (@ref properties) of a kind
 *  (::LY_INTERACTIONOBJECTTYPE). The handles of @ref references apply throughout.
 *  @{ */

/** The kinds of interaction object; each handle's header carries its kind. */
typedef LY_ENUM(LY_INTERACTIONOBJECTTYPE_) {
    LY_INTERACTIONOBJECTTYPE_SNAPSHOT = 1,                /**< A snapshot ("Snapshot"): the answer to a query. */
    LY_INTERACTIONOBJECTTYPE_INTERACTOR = 2,              /**< An interactor ("Interactor"): a region with behaviors. */
    LY_INTERACTIONOBJECTTYPE_QUERY = 3,                   /**< A query from the engine ("Query"). */
    LY_INTERACTIONOBJECTTYPE_EVENT = 4,                   /**< An interaction event ("InteractionEvent"). */
    LY_INTERACTIONOBJECTTYPE_BEHAVIOR = 5,                /**< A behavior ("Behavior"). */
    LY_INTERACTIONOBJECTTYPE_BOUNDS = 6,                  /**< Bounds ("Bounds"). */
    LY_INTERACTIONOBJECTTYPE_PROPERTYBAG = 7,             /**< A property bag ("PropertyBag"). */
    LY_INTERACTIONOBJECTTYPE_COMMAND = 8,                 /**< A command ("Command"). */
    LY_INTERACTIONOBJECTTYPE_STATEBAG = 9,                /**< A state bag ("StateBag"). */
    LY_INTERACTIONOBJECTTYPE_NOTIFICATION = 10,           /**< A notification ("Notification"). */
    LY_INTERACTIONOBJECTTYPE_MASK = 11,                   /**< A mask ("Mask"). */
    LY_INTERACTIONOBJECTTYPE_ASYNCDATA = 12,              /**< Asynchronous data ("AsyncData"): what callbacks receive. */
    LY_INTERACTIONOBJECTTYPE_MESSAGE = 10000000,          /**< A message on the wire; never handed to the application. */
    LY_INTERACTIONOBJECTTYPE_MESSAGEHEADER = 10000001     /**< A message's header; never handed to the application. */
} LY_INTERACTIONOBJECTTYPE;

/**
 * Gives back the reference one handle carries (see @ref references) and empties the variable. The
 * object goes when nothing holds it any more: no handle of the application, no other object, no
 * pending request.
 * @param[in,out] phObject the variable holding the handle; receives ::LY_EMPTY_HANDLE.
 * @return 2; 6 for a NULL pointer, a handle that is not alive, or asynchronous data (which belongs
 *         to the library and is never released).
 * @threads Any thread.
 */
LY_API LY_RESULT lyReleaseObject(LY_HANDLE* phObject);

/**
 * Finds the context an object belongs to.
 * @param hObject any interaction object.
 * @param[out] phContext receives the context's handle. It carries no reference: it stays valid until
 *             the context is released with ::lyReleaseContext.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetContext(LY_CONSTHANDLE hObject, lyContext** phContext);

/**
 * Writes an object as text, for logs and debugging: the type name, the handle count ("#") and the
 * handle ("@"), then each property on a line of its own ("name: value"; strings in quotes, objects
 * nested and indented, arrays in brackets without their names). The form may change between releases.
 * @param hObject any interaction object.
 * @param[out] pText the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pTextSize the buffer's size in chars; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyFormatObjectAsText(LY_CONSTHANDLE hObject, char* pText, int* pTextSize);

/**
 * Reads an object's kind.
 * @param hObject any interaction object.
 * @param[out] phObjectType receives its ::LY_INTERACTIONOBJECTTYPE.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetObjectType(LY_CONSTHANDLE hObject, LY_INTERACTIONOBJECTTYPE* phObjectType);

/**
 * Reads the name of an object's kind, as ::LY_INTERACTIONOBJECTTYPE lists them ("Snapshot",
 * "InteractionEvent", ...).
 * @param hObject any interaction object.
 * @param[out] pObjectTypeName the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pObjectTypeNameSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetObjectTypeName(LY_CONSTHANDLE hObject, char* pObjectTypeName, int* pObjectTypeNameSize);

/** @} */

/** @defgroup properties Property bags and property lists
 *  @brief Bags of values, and the properties of any object: create, remove, find, list, merge.
 *
 *  Any interaction object holds named properties; a property bag is an object that is nothing else.
 *  Some objects keep properties of their own (flag ::LY_PROPERTYFLAG_BUILTIN), which the typed
 *  operations of their family read and write. ::lyCreateProperty and ::lyRemoveProperty may run on one
 *  object from several threads at once (not on an array bag): no property is lost and each name is
 *  made once. Every other change of an object needs it to itself: no other call on that object
 *  meanwhile, reads included.
 *  @{ */

/** The two kinds of property bag. */
typedef LY_ENUM(LY_PROPERTYBAGTYPE_) {
    LY_PROPERTYBAGTYPE_OBJECT = 1, /**< Properties with names of their own, each name once. */
    LY_PROPERTYBAGTYPE_ARRAY = 2   /**< Items in order: each property is created with an empty name and named "1", "2", ... */
} LY_PROPERTYBAGTYPE;

/**
 * Makes an empty property bag.
 * @param hContext the context it belongs to.
 * @param[out] phBag must hold ::LY_EMPTY_HANDLE; receives the bag, with a reference (::lyReleaseObject).
 * @param type ::LY_PROPERTYBAGTYPE_OBJECT or ::LY_PROPERTYBAGTYPE_ARRAY.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreatePropertyBag(lyContext* hContext, LY_HANDLE* phBag, LY_PROPERTYBAGTYPE type);

/**
 * Reads a bag's kind.
 * @param hBag a property bag.
 * @param[out] pType receives its ::LY_PROPERTYBAGTYPE.
 * @return 2; 6 for a bad argument (another kind of object included).
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyBagType(LY_CONSTHANDLE hBag, LY_PROPERTYBAGTYPE* pType);

/**
 * Adds an empty property to an object.
 * @param hObject any interaction object.
 * @param[out] phProperty receives the new property's handle (no reference: see @ref references).
 * @param propertyName its name, compared byte for byte; in an array bag it must be empty and the item
 *        is named by its place.
 * @return 2; ::LY_RESULT_DUPLICATEPROPERTY (10) when the name exists; ::LY_RESULT_INVALIDPROPERTYNAME
 *         (17) for an empty name outside array bags, or a name in an array bag; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyCreateProperty(LY_HANDLE hObject, lyProperty** phProperty, const char* propertyName);

/**
 * Removes a property with its value. A property the object keeps for itself (::LY_PROPERTYFLAG_BUILTIN)
 * stays, with its value cleared. Its handle is no longer alive once it is removed.
 * @param hObject any interaction object.
 * @param propertyName non-empty; a name the object does not hold changes nothing.
 * @return 2, also when there was no such property; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyRemoveProperty(LY_HANDLE hObject, const char* propertyName);

/**
 * Finds a property by its name.
 * @param hObject any interaction object.
 * @param[out] phProperty receives the property's handle (no reference).
 * @param propertyName non-empty.
 * @return 2; 8, quietly, when the object has no property of that name; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetProperty(LY_CONSTHANDLE hObject, lyProperty** phProperty, const char* propertyName);

/**
 * Lists an object's properties in the order they were made.
 * @param hObject any interaction object.
 * @param[out] phProperties the array (see @ref sizes); receives property handles, which carry no
 *             reference; may be NULL to ask for the count.
 * @param[in,out] pPropertiesSize the array's length; receives the count.
 * @return 2; 9 when the array is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetProperties(LY_CONSTHANDLE hObject, lyProperty** phProperties, int* pPropertiesSize);

/**
 * Merges one object's properties into another: each property of the source replaces the value of
 * the target's property of that name (made when missing); an empty one removes the target's. An
 * object value is shared, not copied. Properties only the target has stay.
 * @param hSourceObject any interaction object.
 * @param hTargetObject any interaction object.
 * @return 2; 6 for a bad argument; 17 when a name cannot be made in the target (an array bag).
 * @threads Any thread.
 */
LY_API LY_RESULT lyCopyProperties(LY_CONSTHANDLE hSourceObject, LY_HANDLE hTargetObject);

/** @} */

/** @defgroup propertyvalues Property values
 *  @brief One property through its handle: name, value type, flags, and its value of each kind.
 *
 *  A property holds one value of one type at a time; setting a value of another type replaces it.
 *  The typed getters return ::LY_RESULT_INVALIDPROPERTYTYPE (16), quietly and without writing,
 *  for a value of another type.
 *  @{ */

/** The type of the value a property holds. */
typedef LY_ENUM(LY_PROPERTYVALUETYPE_) {
    LY_PROPERTYVALUETYPE_EMPTY = 1,   /**< No value. */
    LY_PROPERTYVALUETYPE_OBJECT = 2,  /**< An interaction object (a bag, usually); may hold none. */
    LY_PROPERTYVALUETYPE_INTEGER = 3, /**< A 32-bit signed integer. */
    LY_PROPERTYVALUETYPE_REAL = 4,    /**< A double. */
    LY_PROPERTYVALUETYPE_STRING = 5,  /**< A string of bytes (UTF-8 by convention). */
    LY_PROPERTYVALUETYPE_BLOB = 6     /**< A block of bytes. */
} LY_PROPERTYVALUETYPE;

/** Flags of a property; bits. */
typedef LY_ENUM(LY_PROPERTYFLAGS_) {
    LY_PROPERTYFLAG_NONE = 0,       /**< A property the application made. */
    LY_PROPERTYFLAG_BUILTIN = 1,    /**< The object keeps it for itself: removing it only clears it. */
    LY_PROPERTYFLAG_CUSTOMCOPY = 2  /**< The object copies it its own way. */
} LY_PROPERTYFLAGS;

/**
 * Reads a property's name.
 * @param hProperty the property.
 * @param[out] pName the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pNameSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyName(const lyProperty* hProperty, char* pName, int* pNameSize);

/**
 * Reads the type of a property's value.
 * @param hProperty the property.
 * @param[out] pPropertyType receives its ::LY_PROPERTYVALUETYPE.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyValueType(const lyProperty* hProperty, LY_PROPERTYVALUETYPE* pPropertyType);

/**
 * Reads a property's flags.
 * @param hProperty the property.
 * @param[out] pFlags receives its ::LY_PROPERTYFLAGS.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyFlags(const lyProperty* hProperty, LY_PROPERTYFLAGS* pFlags);

/**
 * Empties a property's value; the property stays.
 * @param hProperty the property.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyClearPropertyValue(lyProperty* hProperty);

/**
 * Sets a property's value to an integer.
 * @param hProperty the property.
 * @param intValue the value.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetPropertyValueAsInteger(lyProperty* hProperty, int intValue);

/**
 * Sets a property's value to a real.
 * @param hProperty the property.
 * @param realValue the value, stored as it is (NaN and infinities included).
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetPropertyValueAsReal(lyProperty* hProperty, double realValue);

/**
 * Sets a property's value to a copy of a string.
 * @param hProperty the property.
 * @param stringValue NUL-terminated; may be empty.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetPropertyValueAsString(lyProperty* hProperty, const char* stringValue);

/**
 * Sets a property's value to an object. The property holds the object itself, not a copy, and keeps
 * it alive; the caller's handle stays the caller's, to release as before.
 * @param hProperty the property.
 * @param hObject any interaction object.
 * @return 2; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lySetPropertyValueAsObject(lyProperty* hProperty, LY_HANDLE hObject);

/**
 * Sets a property's value to a copy of a block of bytes.
 * @param hProperty the property.
 * @param pBuffer the bytes.
 * @param blobSize their count, at least 1.
 * @return 2; 6 for a bad argument (a size below 1 included).
 * @threads Any thread.
 */
LY_API LY_RESULT lySetPropertyValueAsBlob(lyProperty* hProperty, const unsigned char* pBuffer, int blobSize);

/**
 * Reads an integer value.
 * @param hProperty the property.
 * @param[out] pIntValue receives the value.
 * @return 2; 16 for a value of another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyValueAsInteger(const lyProperty* hProperty, int* pIntValue);

/**
 * Reads a real value.
 * @param hProperty the property.
 * @param[out] pRealValue receives the value.
 * @return 2; 16 for a value of another type (an integer included); 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyValueAsReal(const lyProperty* hProperty, double* pRealValue);

/**
 * Reads an object value.
 * @param hProperty the property.
 * @param[out] phObject must hold ::LY_EMPTY_HANDLE; receives the object, with a reference (::lyReleaseObject).
 * @return 2; 16 for a value of another type; 8, quietly, for an object value that holds no object;
 *         6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyValueAsObject(const lyProperty* hProperty, LY_HANDLE* phObject);

/**
 * Reads a string value.
 * @param hProperty the property.
 * @param[out] pStringValue the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pStringSize the buffer's size; receives the size needed, NUL included.
 * @return 2; 9 when the buffer is too small; 16 for a value of another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyValueAsString(const lyProperty* hProperty, char* pStringValue, int* pStringSize);

/**
 * Reads a block of bytes.
 * @param hProperty the property.
 * @param[out] pBuffer the buffer (see @ref sizes); may be NULL to ask for the size.
 * @param[in,out] pBlobSize the buffer's size in bytes; receives the byte count.
 * @return 2; 9 when the buffer is too small; 16 for a value of another type; 6 for a bad argument.
 * @threads Any thread.
 */
LY_API LY_RESULT lyGetPropertyValueAsBlob(const lyProperty* hProperty, unsigned char* pBuffer, int* pBlobSize);

/** @} */

/** @defgroup asyncdata Asynchronous data
 *  @brief What a completion or a message handler receives: a result and a content.
 *
 *  The asynchronous data itself belongs to the library and is valid during the callback only; it
 *  cannot be released. Its content is an object of its own: a handle of it, taken with
 *  ::lyGetAsyncDataContent, may be kept after the callback until it is released.
 *  @{ */

/**
 * Reads the result a callback was called with: the engine's "Result" for a completion, 28 for a
 * request cancelled before its answer, 2 for what the state-changed handlers receive.
 * @param hAsyncData the asynchronous data.
 * @param[out] pResult receives the result, as the engine sent it (it may be a value ::LY_RESULT does not name).
 * @return 2; 8, quietly, when the data holds no integer "Result" (a query, event or notification
 *         has one only when the engine sent one); 6 for a bad argument.
 * @threads Any thread, during the callback.
 */
LY_API LY_RESULT lyGetAsyncDataResultCode(LY_CONSTHANDLE hAsyncData, LY_RESULT* pResult);

/**
 * Takes the content a callback was called with: the query, the interaction event or the notification
 * of a message handler, the state bag of a state-changed handler or of ::lyGetStateAsync, or what a
 * response carried.
 * @param hAsyncData the asynchronous data.
 * @param[out] phObject must hold ::LY_EMPTY_HANDLE; receives the content, with a reference (::lyReleaseObject).
 * @return 2; 8, quietly, when there is no content (a completion without data, a cancelled request);
 *         6 for a bad argument.
 * @threads Any thread, during the callback.
 */
LY_API LY_RESULT lyGetAsyncDataContent(LY_CONSTHANDLE hAsyncData, LY_HANDLE* phObject);

/** @} */

#endif /* LYRA_OBJECTS_H */
