/* Read before every C++ source of the mingw build (toolchain-mingw.cmake).
 * winpthreads sets up a statically initialised rwlock on its first use, and
 * threads that take a fresh one at the same moment can each get a lock of
 * their own: std::shared_mutex then excludes nobody. Without the static
 * initialiser libstdc++ initialises the rwlock in the constructor instead. */
#include <pthread.h>
#undef PTHREAD_RWLOCK_INITIALIZER
