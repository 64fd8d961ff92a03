# The store dialogs and their lists, compiled into the import and store add-on's classes (paths relative to
# this folder).
set(IMPORTSTORE_STORE_FORMS forms/storeSuperClass.ui forms/storeUserBankList.ui)
set(IMPORTSTORE_STORE_SOURCES
  include/importstore/StoreDialogs.h
  include/importstore/StoreUserBankList.h
  src/StoreDialogs.cpp
  src/StoreUserBankLists.cpp)
set(IMPORTSTORE_STORE_TEST_SOURCES
  tests/StoreTestSupport.cpp
  tests/StoreTestSupport.h
  tests/StoreDialogsTest.cpp
  tests/StoreRealMemAPITest.cpp
  tests/StoreHostTest.cpp
  tests/StoreUserBankListsTest.cpp)
list(APPEND IMPORTSTORE_STORE_TEST_SOURCES tests/StoreRenderTest.cpp)
# The renders of the store dialogs go to the gallery.
set_source_files_properties(tests/StoreRenderTest.cpp PROPERTIES
  COMPILE_DEFINITIONS "STORE_GALLERY_DIR=\"${CMAKE_BINARY_DIR}/gallery\"" SKIP_UNITY_BUILD_INCLUSION ON)

# The store dialogs' benchmark: opening each with its list filled and painted once, against a 16 ms frame.
tarnlow_benchmark(store_dialog_bench store_dialog_bench.cpp LIBS importstore)
if(TARGET store_dialog_bench)
  target_include_directories(store_dialog_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  target_link_options(store_dialog_bench PRIVATE LINKER:--export-dynamic-symbol=__lsan_default_suppressions)
endif()
