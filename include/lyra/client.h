/**
 * @file lyra/client.h
 * @brief The C interface of Varno.Lyra.Client: include this one header, from C or C++.
 *
 * It defines what every family shares (results, booleans, handles, the completion callback, the
 * rectangle) and includes the families' headers in an order where each finds the types it uses.
 * The family headers are not meant to be included on their own.
 */
#ifndef LYRA_CLIENT_H
#define LYRA_CLIENT_H

/* Laid out by hand: clang-format cannot read the enumerations LY_ENUM makes. */
/* clang-format off */

#include <stddef.h>
#include <stdint.h>

/**
 * @mainpage Lyra Client reference
 *
 * Lyra Client connects an application to the gaze engine: the application describes the regions of
 * its windows (interactors with behaviors), answers the engine's queries with snapshots of them, and
 * receives gaze events, notifications and the engine's state. The engine runs as a process of its
 * own; the library talks to it over local pipes and does all its waiting on threads of its own.
 *
 * Include `lyra/client.h` (C and C++). C++ code may include `lyra/client.hpp` as well, for the
 * `Ly::` operations that take `std::function` callbacks and for the exported interface classes.
 *
 * The operations, by family:
 * - initialising the library, its models, availability, the invalid-argument handler: @ref environment
 * - writing into the library's log: @ref logging
 * - creating, naming, shutting down and releasing a context; scheduled jobs: @ref contexts
 * - the connection, its state, and the handlers of queries, events and other messages: @ref handlers
 * - what every object handle supports (release, type, text form, context): @ref objects
 * - property bags and the values in them: @ref properties, @ref propertyvalues
 * - what a callback receives: @ref asyncdata
 * - answering queries: @ref snapshots, @ref interactors, @ref bounds, @ref masks, @ref interactorbehaviors
 * - behavior parameters and the data events carry: @ref behaviors
 * - reading what the engine sends: @ref queries, @ref events, @ref notifications
 * - asking the engine to do something: @ref commands, @ref actions
 * - the engine's state tree: @ref state, @ref statevalues, @ref stateobservers
 * - the C++ forms and the exported classes: @ref cpp, @ref interfaces
 *
 * Read @ref conventions first: it says once what every operation's entry takes for granted
 * (checks, results, handles and their references, the size protocol, threads and hooks), and
 * @ref lifetime says how to take everything down so that no callback comes late.
 */

/**
 * @page conventions Conventions every operation follows
 *
 * @section results Results
 * Every operation returns an ::LY_RESULT and never lets an exception out; ::LY_RESULT_OK (2) is
 * success. Every operation except ::lyInitializeLyra, ::lyIsLyraInitialized, ::lyEnableMonoCallbacks
 * and ::lyGetLyraAvailability needs an initialised library and returns
 * ::LY_RESULT_ENVIRONMENTNOTINITIALIZED (3) without one; no entry repeats this. Any unexpected
 * failure inside the library (out of memory, a model's callback that throws) returns
 * ::LY_RESULT_UNKNOWNERROR (1). Each failure is written to the log at level ::LY_LOGLEVEL_ERROR with
 * the scope "API" and the operation's name, except where an entry says "quietly".
 *
 * @section checks Argument checks
 * Arguments are checked from the last parameter to the first (the message-handler registrations
 * check the handler first); the first bad one makes the call return ::LY_RESULT_INVALIDARGUMENT (6)
 * before anything changes, calls the handler set with ::lySetInvalidArgumentHandler with the
 * operation's and the parameter's names, and is logged. Unless an entry says otherwise:
 * - a pointer parameter must not be NULL (a `const char*` may be empty unless the entry says
 *   "non-empty");
 * - an ::LY_BOOL parameter must be 0 or 1;
 * - an enumeration parameter must lie in its type's range;
 * - a ticket must not be 0;
 * - a handle must be one the library issued and has not destroyed, of the kind the parameter
 *   names: NULL, a released, never-issued or garbage handle, or a handle of another kind returns 6.
 *   Once the allocator gives a released object's memory to a new object, an old handle of it names
 *   the new one.
 *
 * @section references Handles and references
 * An object lives as long as someone holds it: the application through its handles, or another
 * object (a snapshot holds its interactors, a pending request its command).
 * - Every object handle that an operation writes into an `LY_HANDLE*` out-parameter (or into an
 *   array) carries one reference for the application: give it back with ::lyReleaseObject, once per
 *   handle written. Such an out-parameter must hold ::LY_EMPTY_HANDLE on entry (else 6), and a call
 *   that fails leaves it empty.
 * - ::lyProperty handles are not counted: a property belongs to its object and its handle is valid
 *   while the object holds the property. They are never released.
 * - A handle that a callback receives (the asynchronous data, the content read from it through
 *   out-parameters is the application's as above) belongs to the library and is valid during the call
 *   only.
 * - Context handles are made by ::lyCreateContext and given back with ::lyReleaseContext.
 *
 * @section sizes The size protocol
 * Strings, byte blocks and arrays of handles come back through a buffer and a pointer to its size
 * (a count of chars, bytes or handles):
 * - the size always receives the count needed, for strings including the terminating NUL;
 * - a NULL buffer with size 0 only asks: the call returns 2 with the needed count written;
 * - a buffer smaller than needed returns ::LY_RESULT_BUFFERTOOSMALL (9), quietly, with the needed
 *   count written and the buffer untouched;
 * - otherwise the buffer is filled (a string with its NUL) and the call returns 2;
 * - a NULL size pointer, or a NULL buffer with a size above 0, returns 6.
 *
 * @section threads Threads
 * Every operation may be called from any thread, inside callbacks too, except where its entry says
 * it returns ::LY_RESULT_CALLEDFROMCALLBACKTHREAD (21): releasing, shutting down, registering and
 * unregistering handlers, disabling the connection and the blocking ::lyGetState wait for the
 * library's threads, and so refuse to run on one. A library thread is one the library started; in
 * the direct-call scheduling mode every callback runs on one. See ::LY_SCHEDULINGMODE for which
 * thread runs each kind of callback in each mode. Objects of one context may be used on any threads;
 * on one object, only taking and giving back handles, reading while nothing changes it, and a few
 * named changes may run at once: the README's section "One object, several threads" lists them, and
 * every other change needs the object to itself.
 *
 * @section hooks Hooks
 * Every operation `lyX` comes with a hook setter `lySetXHook` and an exported implementation `lyX_impl`
 * (and `Ly::X` with `Ly::SetXHook` and `Ly::X_impl`). The entry checks the arguments and then calls
 * the current implementation, which starts as `lyX_impl`; `lySetXHook(f)` puts `f` in its place and
 * returns the one before, and NULL puts `lyX_impl` back (the previous one is still returned). The
 * hook type `lyXHook` is a pointer to a function of exactly `lyX`'s signature. Replace a hook before
 * other threads use the operation: the setter is a plain exchange. Operations built on others call
 * their entry points, so a replaced implementation serves them too.
 */

/**
 * @page lifetime Taking everything down
 *
 * 1. Unregister the handlers you no longer want, release every object handle you hold
 *    (::lyReleaseObject), and, with user-frame scheduling, let the last ::lyPerformScheduledJobs run.
 * 2. Optionally ::lyShutdownContext: it disconnects, cancels the pending requests (their completions
 *    arrive with ::LY_RESULT_CANCELLED) and waits up to its time-out for the context's objects to be
 *    released; it returns ::LY_RESULT_CLEANUPTIMEDOUT (24) when some are still held.
 * 3. ::lyReleaseContext for each context: it shuts the context down when that has not happened, waits
 *    up to a second for the cancelled completions (running the queued jobs meanwhile with user frames)
 *    and gives the handle back.
 * 4. ::lyUninitializeLyra: ::LY_RESULT_ENVIRONMENTSTILLINUSE (5) while a context is not released.
 *
 * A released context lives on while the application still holds one of its objects, and a library
 * thread may still finish a last job of it (a completion, the context's own teardown) after
 * ::lyReleaseContext and ::lyUninitializeLyra have returned, calling your handlers, your scheduling
 * callback or the log callback. The library then stays alive, uninitialised: ::lyIsLyraInitialized
 * keeps writing 1, ::lyInitializeLyra returns 4 and a further ::lyUninitializeLyra returns 2 again.
 * The one signal that everything is gone is ::lyIsLyraInitialized writing 0: from then on no callback
 * of any model or handler comes, the models' destroy callbacks included, so only then free what the
 * callbacks use. Wait for it with a bound of your own; it never comes while you hold an object of a
 * released context.
 *
 * On Windows, with the built-in threading model, the environment's destruction waits until its
 * threads have ended: when ::lyUninitializeLyra destroys it (::lyIsLyraInitialized writes 0 right
 * after), the library may be unloaded as soon as the call returns. An environment that lives on is
 * destroyed by the thread that lets go of it last, and when that is a library thread it is still
 * leaving the library's code as 0 is reported. Never uninitialise the library from a DLL's entry point
 * (`DllMain`): no thread can end under the loader lock, so the library does not wait for them there.
 * With a threading model of your own, waiting for your threads is yours.
 */

/** @defgroup common Common types
 *  @brief Results, booleans, handles, rectangles and the completion callback, shared by every family.
 *  @{ */

#if defined(_WIN32)
#  if defined(LY_BUILDING_LIBRARY)
#    define LY_API __declspec(dllexport)
#  else
#    define LY_API __declspec(dllimport)
#  endif
#else
/** Marks what the library exports: every operation, hook setter and implementation. */
#  define LY_API __attribute__((visibility("default")))
#endif

/* Enumerations are 32 bits wide in C and C++ alike; C++ gets a fixed
 * underlying type so that out-of-range values passed in stay well defined. */
#ifdef __cplusplus
/** Opens a 32-bit enumeration: with a fixed underlying type in C++, a plain enum in C. */
#  define LY_ENUM(tag) enum tag : int32_t
/** The value of a handle that names no object; out-parameters must hold it on entry. */
#  define LY_EMPTY_HANDLE nullptr
#else
/* Plain C relies on the compiler's choice of type here; the values all fit an int. */
#  define LY_ENUM(tag) enum tag
#  define LY_EMPTY_HANDLE NULL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** The result of every operation. Results the engine sends in its responses pass through unchanged
 *  and may hold other values. */
typedef LY_ENUM(LY_RESULT_) {
    LY_RESULT_UNKNOWNERROR = 1,                  /**< An unexpected failure (out of memory, a callback of a model that threw). */
    LY_RESULT_OK = 2,                            /**< Success. */
    LY_RESULT_ENVIRONMENTNOTINITIALIZED = 3,     /**< The library is not initialised (::lyInitializeLyra). */
    LY_RESULT_ENVIRONMENTALREADYINITIALIZED = 4, /**< ::lyInitializeLyra while the library is initialised or still alive. */
    LY_RESULT_ENVIRONMENTSTILLINUSE = 5,         /**< ::lyUninitializeLyra while a context is not released. */
    LY_RESULT_INVALIDARGUMENT = 6,               /**< An argument failed its check (see @ref checks). */
    LY_RESULT_NOTFOUND = 8,                      /**< What was looked up (a property, bounds, behavior, window id, path, ticket) is not there. */
    LY_RESULT_BUFFERTOOSMALL = 9,                /**< The buffer is smaller than the count written back (see @ref sizes). */
    LY_RESULT_DUPLICATEPROPERTY = 10,            /**< A property of that name exists already. */
    LY_RESULT_DUPLICATEBOUNDS = 11,              /**< The object has bounds already. */
    LY_RESULT_DUPLICATEBEHAVIOR = 12,            /**< The interactor has a behavior of that type already. */
    LY_RESULT_DUPLICATEINTERACTOR = 13,          /**< The snapshot has an interactor of that id already. */
    LY_RESULT_INVALIDPROPERTYTYPE = 16,          /**< A value was read as a type it does not have. */
    LY_RESULT_INVALIDPROPERTYNAME = 17,          /**< An empty property name in an object bag, or a name given for an item of an array bag. */
    LY_RESULT_CALLEDFROMCALLBACKTHREAD = 21,     /**< An operation that waits for the library's threads was called on one of them. */
    LY_RESULT_INVALIDBOUNDSTYPE = 22,            /**< A bounds operation on bounds of another type. */
    LY_RESULT_INVALIDBEHAVIORTYPE = 23,          /**< A behavior operation on a behavior of another type. */
    LY_RESULT_CLEANUPTIMEDOUT = 24,              /**< ::lyShutdownContext: objects of the context were still held when its time ran out. */
    LY_RESULT_OBJECTTRACKINGNOTENABLED = 25,     /**< The context was created without object tracking. */
    LY_RESULT_CANCELLED = 28,                    /**< A request that could not be sent, or was cut off by a disconnection or shutdown. */
    LY_RESULT_WRONGSCHEDULINGMODE = 29,          /**< ::lyPerformScheduledJobs outside the user-frame scheduling mode. */
    LY_RESULT_MASKTOOLARGE = 30                  /**< A mask of more than 65536 cells. */
} LY_RESULT;

/** A truth value: ::LY_FALSE or ::LY_TRUE; parameters of this type accept nothing else. */
typedef int32_t LY_BOOL;
/** False. */
#define LY_FALSE 0
/** True. */
#define LY_TRUE 1

/** An interaction object: snapshot, interactor, query, event, behavior, bounds, property bag,
 *  command, state bag, notification, mask or asynchronous data. Opaque: use its handles only. */
typedef struct lyInteractionObject lyInteractionObject;
/** A context: one connection to the engine with its handlers and objects (@ref contexts). */
typedef struct lyContext lyContext;
/** One named value of an object (@ref propertyvalues); its handle is valid while the object holds it. */
typedef struct lyProperty lyProperty;
/** A handle of an interaction object, given to operations that may change it. */
typedef lyInteractionObject* LY_HANDLE;
/** A handle of an interaction object, given to operations that only read it. */
typedef const lyInteractionObject* LY_CONSTHANDLE;

/** The type tags of every object's header, which the library reads to check a handle:
 *  an interaction object's is this base with its ::LY_INTERACTIONOBJECTTYPE in the low bits. */
#define LY_OBJECT_TAG_BASE 0x305D0000u
/** The type tag of a context's header. */
#define LY_CONTEXT_TAG 0x03779F9Bu
/** The type tag of a property's header. */
#define LY_PROPERTY_TAG 0x004662E9u

/** A rectangle: its top-left corner and its size, in the coordinates the engine uses for the screen. */
typedef struct LY_RECT {
    double X;      /**< Left edge. */
    double Y;      /**< Top edge. */
    double Width;  /**< Width. */
    double Height; /**< Height. */
} LY_RECT;

/**
 * What an asynchronous operation or a message handler is called with, on the thread that
 * ::LY_SCHEDULINGMODE says.
 * @param hAsyncData the asynchronous data: its result (::lyGetAsyncDataResultCode) and content
 *        (::lyGetAsyncDataContent). It belongs to the library and is valid during the call only.
 * @param userParam the value given with the callback.
 */
typedef void (*LY_ASYNCDATACALLBACK)(LY_CONSTHANDLE hAsyncData, void* userParam);

/** @} */

#include "lyra/environment.h"
#include "lyra/objects.h"
#include "lyra/context.h"
#include "lyra/behaviors.h"
#include "lyra/snapshots.h"
#include "lyra/messages.h"
#include "lyra/state.h"

/** @cond GENERATED */
/* Every listed operation's hook type and hook setter (see the conventions' Hooks). */
#define LY_OPERATION(Name, Parameters)                                        \
    typedef LY_RESULT (*ly##Name##Hook) Parameters;                           \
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
/** @endcond */

#endif /* LYRA_CLIENT_H */
