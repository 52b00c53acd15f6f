# Application shell logic without widgets.
rovav_add_test(tst_shell SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_shell.cpp LIBS rovav_appshell)
