# Program update check: version file, version rule and the installer download.
# Core only (Qt Network, no widgets); the main window supplies a TUpdateUi.
rovav_add_library(rovav_update
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/URLFile.cpp
        ${CMAKE_CURRENT_LIST_DIR}/UpdateCheck.cpp
    LIBS Qt6::Core Qt6::Network)
set_property(GLOBAL APPEND PROPERTY ROVAV_CORE_LIBS rovav_update)
