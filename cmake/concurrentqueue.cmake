# moodycamel's lock-free queue, header-only. Only its own directory is used:
# its headers are copied under <build>/third_party/concurrentqueue/, so
# <concurrentqueue/concurrentqueue.h> resolves without the rest of the
# directory it was installed in (a cross build must not see the host's
# /usr/include).
set(LYRA_CONCURRENTQUEUE_DIR /usr/include/concurrentqueue CACHE PATH
    "Directory that holds moodycamel's concurrentqueue.h")
if(NOT EXISTS ${LYRA_CONCURRENTQUEUE_DIR}/concurrentqueue.h)
  message(FATAL_ERROR "concurrentqueue.h not found in ${LYRA_CONCURRENTQUEUE_DIR} (Debian: libconcurrentqueue-dev)")
endif()

set(LYRA_THIRD_PARTY_INCLUDE_DIR ${CMAKE_BINARY_DIR}/third_party)
file(GLOB LYRA_CONCURRENTQUEUE_HEADERS ${LYRA_CONCURRENTQUEUE_DIR}/*.h)
foreach(header IN LISTS LYRA_CONCURRENTQUEUE_HEADERS)
  get_filename_component(header_name ${header} NAME)
  configure_file(${header} ${LYRA_THIRD_PARTY_INCLUDE_DIR}/concurrentqueue/${header_name} COPYONLY)
endforeach()

add_library(lyra_concurrentqueue INTERFACE)
target_include_directories(lyra_concurrentqueue SYSTEM INTERFACE ${LYRA_THIRD_PARTY_INCLUDE_DIR})
