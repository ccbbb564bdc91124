# The libraries of an Android build. Debian's packages are for the desktop; for a phone each
# library is built once per ABI with the NDK and installed under CHASE_ANDROID_PREFIX/<ABI>
# (docs/android.md lists the versions, which match the Debian packages, and the commands). The
# NDK's toolchain file searches only inside the root paths named here.
set(CHASE_ANDROID_PREFIX "" CACHE PATH "Folder holding the Android libraries, one folder per ABI")
set(CHASE_IMGUI_SOURCE "${CHASE_ANDROID_PREFIX}/src/imgui" CACHE PATH "Dear ImGui 1.86 source tree")
set(CHASE_STB_SOURCE "${CHASE_ANDROID_PREFIX}/src/stb" CACHE PATH "stb source tree")
if(NOT IS_DIRECTORY "${CHASE_ANDROID_PREFIX}/${ANDROID_ABI}")
  message(FATAL_ERROR "No Android libraries for ${ANDROID_ABI} in '${CHASE_ANDROID_PREFIX}' (CHASE_ANDROID_PREFIX; docs/android.md)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${CHASE_ANDROID_PREFIX}/${ANDROID_ABI}")

find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(OpenAL REQUIRED)
find_package(Bullet REQUIRED)

# The system's libraries: GLES 3 and EGL stand where desktop GL is linked, OpenSL ES under
# OpenAL Soft's static library, the log and the native activity glue under SDL.
foreach(lib GLESv3 EGL OpenSLES log android)
  find_library(CHASE_ANDROID_${lib} ${lib} REQUIRED)
endforeach()
add_library(OpenGL::GL INTERFACE IMPORTED)
target_link_libraries(OpenGL::GL INTERFACE ${CHASE_ANDROID_GLESv3})
add_library(OpenGL::EGL INTERFACE IMPORTED)
target_link_libraries(OpenGL::EGL INTERFACE ${CHASE_ANDROID_EGL})
add_library(Chase::AndroidSystem INTERFACE IMPORTED)
target_link_libraries(Chase::AndroidSystem INTERFACE ${CHASE_ANDROID_OpenSLES} ${CHASE_ANDROID_log}
                      ${CHASE_ANDROID_android} ${CHASE_ANDROID_GLESv3} ${CHASE_ANDROID_EGL})
target_link_libraries(OpenAL::OpenAL INTERFACE Chase::AndroidSystem)

# Dear ImGui has no build of its own: its core and the SDL backend are compiled here (engine/ui
# compiles the GL backend for GLES 3 from the same tree, as on the desktop). The target keeps the
# name the desktop build gets from pkg-config.
set(chase_imgui_sources imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp backends/imgui_impl_sdl.cpp)
list(TRANSFORM chase_imgui_sources PREPEND "${CHASE_IMGUI_SOURCE}/")
add_library(chase_imgui STATIC ${chase_imgui_sources})
target_include_directories(chase_imgui SYSTEM PUBLIC "${CHASE_IMGUI_SOURCE}")
target_link_libraries(chase_imgui PRIVATE SDL2::SDL2)
add_library(PkgConfig::IMGUI INTERFACE IMPORTED)
target_link_libraries(PkgConfig::IMGUI INTERFACE chase_imgui)

# stb is headers only here; the desktop package ships the implementations in a library.
add_library(chase_stb STATIC ${CMAKE_CURRENT_LIST_DIR}/android/StbImplementation.c)
target_include_directories(chase_stb SYSTEM PUBLIC "${CHASE_STB_SOURCE}")
add_library(PkgConfig::STB INTERFACE IMPORTED)
target_link_libraries(PkgConfig::STB INTERFACE chase_stb)
