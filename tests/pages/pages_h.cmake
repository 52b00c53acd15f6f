# Core logic of the Info, kWh, Status, Hodiny and DFT pages.
foreach(t echotest livepagelogic dftdata emfwriter)
    rovav_add_test(tst_${t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_${t}.cpp LIBS rovav_pages)
endforeach()
