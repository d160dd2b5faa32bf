# The artwork loader's tests that need nothing but GoogleTest and the library, for both
# builds: natively, and for Windows, where they run under wine.
set(DUALCLOCK_ARTWORK_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/artwork_loader_test.cpp)
