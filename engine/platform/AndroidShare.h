#pragma once

// The Android share sheet and package name through JNI. This header and AndroidShare.cpp use
// nothing but <jni.h> and the standard library, so the same two files build into the Android
// library (with the NDK's JNI headers) and into a desktop test against a JDK's JVM with stand-in
// Java classes.

#include <jni.h>

#include <string>
#include <string_view>

namespace engine::android {

// What went wrong, for the caller's log; empty on success.
struct JniResult {
    bool Ok = false;
    std::string Error;
};

// Opens the system's share sheet for a plain-text message, on the calling thread's JNI
// environment and the given activity:
//
//     Intent intent = new Intent();
//     intent.setAction(Intent.ACTION_SEND);
//     intent.setType("text/plain");
//     intent.putExtra(Intent.EXTRA_SUBJECT, subject);
//     intent.putExtra(Intent.EXTRA_TEXT, text);
//     activity.startActivity(Intent.createChooser(intent, chooserTitle));
//
// The texts are UTF-8 (invalid bytes become U+FFFD). A Java exception on the way (no activity
// handles the intent, for one) is cleared and reported in the result; every local reference made
// here is released before returning, so the call can be repeated on a long-lived thread.
JniResult StartShareChooser(JNIEnv& env, jobject activity, std::string_view subject, std::string_view text,
                            std::string_view chooserTitle);

// The package name the activity reports (activity.getPackageName()); empty with the reason in
// error when it cannot be read.
std::string PackageName(JNIEnv& env, jobject activity, std::string* error = nullptr);

// UTF-8 to the UTF-16 units of a Java string; malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace engine::android
