/*
 * Answers which application is running, from build settings and, on Android, from the activity
 * through JNI. The first call to Identifier() runs ReportedIdentifier and stores the result; later
 * calls return that same string, even when it is the fallback.
 */
#include "engine/platform/AppInfo.h"

#include "engine/core/Log.h"

#ifdef __ANDROID__
#include "engine/platform/AndroidShare.h"

#include <SDL_system.h>
#endif

namespace engine {

namespace {

#ifdef __ANDROID__
std::string ReportedIdentifier()
{
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    auto activity = static_cast<jobject>(SDL_AndroidGetActivity());
    std::string error;
    std::string name = env != nullptr ? android::PackageName(*env, activity, &error) : std::string();
    // SDL returns the activity as a new local reference that the caller must release, whether or
    // not the name was read.
    if (env != nullptr && activity != nullptr) {
        env->DeleteLocalRef(activity);
    }
    if (name.empty()) {
        Log::Warning("AppInfo: the package name could not be read ({}); using the build's '{}'", error,
                     AppInfo::BuildIdentifier());
        return std::string(AppInfo::BuildIdentifier());
    }
    return name;
}
#else
std::string ReportedIdentifier() { return std::string(AppInfo::BuildIdentifier()); }
#endif

} // namespace

const std::string& AppInfo::Identifier()
{
    static const std::string identifier = ReportedIdentifier();
    return identifier;
}

std::string_view AppInfo::BuildIdentifier() { return CHASE_APP_ID; }

std::string_view AppInfo::StoreHost() { return CHASE_STORE_HOST; }

} // namespace engine
