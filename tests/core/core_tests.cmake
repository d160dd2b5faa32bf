# The core's tests and their fixtures, one list for both builds: natively, and for Windows,
# where they run under wine. They need GoogleTest, the core and nothing else.
set(DUALCLOCK_CORE_FIXTURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/hauptwin_fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/hauptwin_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/render_fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/render_fixture.h
  ${CMAKE_CURRENT_LIST_DIR}/../support/test_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/test_canvas.h)
set(DUALCLOCK_CORE_TEST_SOURCES)
foreach(test IN ITEMS opdate face_zone settings_format mode base_path layout keyboard_grab
                      second_schedule pixels picture_scaler clock_picture scaled_picture caption
                      hauptwin screen_rules dialog_rules resample)
  list(APPEND DUALCLOCK_CORE_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${test}_test.cpp)
endforeach()
