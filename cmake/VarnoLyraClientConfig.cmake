# find_package(VarnoLyraClient CONFIG): the imported target Varno::LyraClient,
# the shared library with its include directory. It needs nothing else found.
include(${CMAKE_CURRENT_LIST_DIR}/VarnoLyraClientTargets.cmake)
