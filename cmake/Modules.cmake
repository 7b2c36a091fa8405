# Precompiled headers: one for the data layer, one for the windows, one for the tests. Each is built once
# and reused by every target of its kind (REUSE_FROM needs the same compile flags, so each of these
# targets links the same Qt modules as the targets that reuse it).
set(QB_QT_DATA Qt6::Core Qt6::Sql)
set(QB_QT_UI Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network Qt6::PrintSupport)
foreach(_kind data ui test)
  add_library(qb_pch_${_kind} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
  set_target_properties(qb_pch_${_kind} PROPERTIES AUTOMOC OFF)
  target_precompile_headers(qb_pch_${_kind} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${_kind}.h)
endforeach()
target_link_libraries(qb_pch_data PUBLIC ${QB_QT_DATA})
target_link_libraries(qb_pch_ui PUBLIC ${QB_QT_UI})
target_link_libraries(qb_pch_test PUBLIC ${QB_QT_UI} Qt6::Test)
# Qt's test library defines the source and build folders of each test target; the tests do not use it, and one
# value for all lets them share the precompiled header
set(QB_TEST_OPTIONS -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
target_compile_options(qb_pch_test PRIVATE ${QB_TEST_OPTIONS})

# Folders compile their sources in batches of this many files (unity builds): a window costs about
# half as much that way. File-local names must therefore differ between the files of a folder.
set(QB_UNITY_BATCH 8)

# One static library per source folder; sources are picked up from the folder. LAYER data builds
# without widgets.
function(qb_add_module name)
  cmake_parse_arguments(M "" "LAYER" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(M_LAYER STREQUAL "data")
    target_link_libraries(${name} PUBLIC ${M_DEPS} ${QB_QT_DATA})
    target_precompile_headers(${name} REUSE_FROM qb_pch_data)
  else()
    target_link_libraries(${name} PUBLIC ${M_DEPS} ${QB_QT_UI})
    target_precompile_headers(${name} REUSE_FROM qb_pch_ui)
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QB_UNITY_BATCH})
  # a file added to the folder is newer than moc's last run, so moc runs again and finds it
  set_property(TARGET ${name} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${_src})
endfunction()

# Under ctest each test writes down every statement it sends (SqlGuard::beginRecord) for the census of
# what SQL Server is sent (tests/census): the test's record, and its executable, whose build a record
# must be newer than.
set(QB_BIND_RECORDS ${CMAKE_BINARY_DIR}/bindrecord)
function(qb_bind_record test exe)
  get_test_property(${test} ENVIRONMENT _recorded)
  if(_recorded MATCHES "BACKOFFICE_BIND_RECORD=")
    return()
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "BACKOFFICE_BIND_RECORD=${QB_BIND_RECORDS}/${test}")
  set_property(GLOBAL APPEND PROPERTY QB_BIND_RECORDED "${test}\t$<TARGET_FILE:${exe}>")
endfunction()

# Every test's time budget: its ctest TIMEOUT (QB_TEST_BUDGET seconds unless it sets its own) and, from
# the same budget, QtTest's watchdog over each test function with all its data rows
# (QTEST_FUNCTION_TIMEOUT, else 300 s) a tenth inside it, so that QtTest names the function before
# ctest ends the test. A shared machine at a load of 20 or more runs a test several times slower than a
# quiet one: no test function takes more than a minute and a half of it on a quiet machine (the
# censuses run in parts, tests/allwindows). Applied to the tests of the calling folder once it is read.
set(QB_TEST_BUDGET 900)
function(qb_test_budgets)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_t ${_tests})
    get_test_property(${_t} TIMEOUT _budget)
    if(NOT _budget)
      set(_budget ${QB_TEST_BUDGET})
      set_tests_properties(${_t} PROPERTIES TIMEOUT ${_budget})
    endif()
    math(EXPR _watchdog "${_budget} * 900")
    set_property(TEST ${_t} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${_watchdog}")
  endforeach()
endfunction()

# The tst_*.cpp files of the calling folder make one test executable, tests_<folder>; each file is a
# ctest entry of its own (named after the file), run as `tests_<folder> tst_name`.
function(qb_add_tests)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  cmake_language(DEFER CALL qb_test_budgets)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_exe tests_${_folder})
  add_executable(${_exe} ${_tests})
  target_link_libraries(${_exe} PRIVATE testsupport testmain ${T_LIBS} ${QB_QT_UI} Qt6::Test)
  target_compile_options(${_exe} PRIVATE ${QB_TEST_OPTIONS})
  target_precompile_headers(${_exe} REUSE_FROM qb_pch_test)
  set_target_properties(${_exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QB_UNITY_BATCH})
  set_property(TARGET ${_exe} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${_tests})
  foreach(_t ${_tests})
    get_filename_component(_name ${_t} NAME_WE)
    add_test(NAME ${_name} COMMAND ${_exe} ${_name})
    set_tests_properties(${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;BACKOFFICE_SOURCE_DIR=${PROJECT_SOURCE_DIR};BACKOFFICE_SQL_GUARD=1")
    qb_bind_record(${_name} ${_exe})
    # the photo windows share working files beside the program: tests of one executable that open them take turns
    file(READ ${_t} _text)
    if(_text MATCHES "HolderPhoto|PhotoView|frmCard_Edit|frmCard_Info|frmCard_Item|frmEmp_Edit")
      set_tests_properties(${_name} PROPERTIES RESOURCE_LOCK ${_exe}_photo)
    endif()
  endforeach()
endfunction()

# Every target with AUTOMOC runs moc through the wrapper above (cmake/moc.in).
function(qb_use_local_moc dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t ${_targets})
    get_target_property(_automoc ${_t} AUTOMOC)
    if(_automoc)
      set_target_properties(${_t} PROPERTIES AUTOMOC_EXECUTABLE ${QB_LOCAL_MOC})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    qb_use_local_moc(${_d})
  endforeach()
endfunction()
