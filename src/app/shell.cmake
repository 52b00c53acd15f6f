# Application shell logic without widgets: refresh sets, panel and caption
# texts, menu rules, settings location, version text, dialog input checks.
rovav_add_library(rovav_appshell
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PageRefresh.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ShellLogic.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ShellSettings.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InputChecks.cpp
    LIBS Qt6::Core)
set(rovav_version_tweak ${PROJECT_VERSION_TWEAK})
if(NOT rovav_version_tweak)
    set(rovav_version_tweak 0)
endif()
target_compile_definitions(rovav_appshell PRIVATE
    ROVAV_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}u
    ROVAV_VERSION_MINOR=${PROJECT_VERSION_MINOR}u
    ROVAV_VERSION_PATCH=${PROJECT_VERSION_PATCH}u
    ROVAV_VERSION_TWEAK=${rovav_version_tweak}u)
set_property(GLOBAL APPEND PROPERTY ROVAV_CORE_LIBS rovav_appshell)
