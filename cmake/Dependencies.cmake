# Every outside library comes from Debian's packages (scripts/setup installs them); an Android
# build finds its own copies (cmake/AndroidDependencies.cmake).
if(ANDROID)
  include(${CMAKE_CURRENT_LIST_DIR}/AndroidDependencies.cmake)
else()
  find_package(PkgConfig REQUIRED)
  find_package(Threads REQUIRED)

  find_package(glm CONFIG REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  find_package(fmt CONFIG REQUIRED)
  find_package(spdlog REQUIRED)
  find_package(SQLite3 REQUIRED)
  find_package(CLI11 CONFIG REQUIRED)
  find_package(CURL REQUIRED)
  find_package(SDL2 CONFIG REQUIRED)
  set(OpenGL_GL_PREFERENCE GLVND)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
  find_package(OpenAL REQUIRED)
  # Bullet's own config file has broken relative paths; CMake's FindBullet works.
  find_package(Bullet REQUIRED)
  pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
  pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
endif()

if(NOT TARGET Chase::Bullet)
  add_library(Chase::Bullet INTERFACE IMPORTED)
  target_include_directories(Chase::Bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(Chase::Bullet INTERFACE ${BULLET_LIBRARIES})
endif()

# Recast/Detour ships neither a CMake config nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
foreach(lib Recast Detour DetourCrowd DetourTileCache DebugUtils)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
  if(NOT TARGET Recast::${lib})
    add_library(Recast::${lib} UNKNOWN IMPORTED)
    set_target_properties(Recast::${lib} PROPERTIES
      IMPORTED_LOCATION ${RECAST_${lib}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${RECAST_INCLUDE_DIR})
  endif()
endforeach()

if(CHASE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # The loopback HTTP server of the web tests. Its pkg-config flags carry the feature defines the
  # library was built with; compiling without them gives objects of another layout that crash.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(CHASE_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# A JDK runs the Android share path's JNI code on the desktop (javac for the stand-in classes,
# jni.h and libjvm for the test). Without one that test is skipped, with a message.
option(CHASE_JNI_TESTS "Test the Android share path against a desktop JVM (needs a JDK)" ON)
set(CHASE_HAVE_JDK OFF)
if(CHASE_BUILD_TESTS AND CHASE_JNI_TESTS AND NOT ANDROID)
  find_package(Java 11 COMPONENTS Development QUIET)
  # The headers and the JVM of the JDK whose javac was found (Debian's alternatives link
  # /usr/bin/javac into it), unless JAVA_HOME names one.
  if(Java_Development_FOUND AND NOT JAVA_HOME AND NOT DEFINED ENV{JAVA_HOME})
    get_filename_component(chase_javac ${Java_JAVAC_EXECUTABLE} REALPATH)
    get_filename_component(chase_jdk ${chase_javac} DIRECTORY)
    get_filename_component(JAVA_HOME ${chase_jdk} DIRECTORY)
  endif()
  find_package(JNI QUIET COMPONENTS JVM)
  if(Java_Development_FOUND AND JNI_FOUND AND TARGET JNI::JVM)
    set(CHASE_HAVE_JDK ON)
  else()
    message(WARNING "No JDK found (javac, jni.h, libjvm): the JNI share test is skipped. "
                    "scripts/setup installs openjdk-17-jdk-headless; or -DCHASE_JNI_TESTS=OFF to silence this.")
  endif()
endif()
