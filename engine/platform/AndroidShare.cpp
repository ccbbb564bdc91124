/*
 * Drives Android's Java API from native code, one JNI step at a time. StartShareChooser and
 * PackageName check the activity, push a local reference frame, make their calls through a Steps
 * object and pop the frame, so only C++ data leaves them. Steps holds the state those calls share:
 * a failed step writes its reason, the calling function stops there, and Result() derives Ok from
 * whether there is a reason. Text going into Java passes through Utf8ToUtf16, text coming back
 * through ToStdString.
 */
#include "engine/platform/AndroidShare.h"

#include <cstdint>

namespace engine::android {

namespace {

// Local references one share makes at most (classes, strings, intents, an exception and its
// text), with room to spare; they all go when the frame is popped.
constexpr jint LocalReferences = 32;

constexpr const char* IntentClass = "android/content/Intent";
// JNI descriptors name the parameter types in parentheses, then the return type. The return type
// is part of the match, so a setter that returns the Intent cannot be looked up as void; a
// mismatch makes the lookup throw.
constexpr const char* IntentReturningStringSetter = "(Ljava/lang/String;)Landroid/content/Intent;";
// Intent.putExtra is overloaded; this descriptor picks the variant that takes a String value.
constexpr const char* PutStringExtra = "(Ljava/lang/String;Ljava/lang/String;)Landroid/content/Intent;";
constexpr const char* CreateChooser = "(Landroid/content/Intent;Ljava/lang/CharSequence;)Landroid/content/Intent;";
constexpr const char* StartActivity = "(Landroid/content/Intent;)V";

// The text of a Java string (modified UTF-8 is UTF-8 for everything but NUL and characters
// beyond the first plane, which package names and exception texts do not hold in practice).
std::string ToStdString(JNIEnv& env, jstring value)
{
    if (value == nullptr) {
        return {};
    }
    const char* chars = env.GetStringUTFChars(value, nullptr);
    // Null means the VM could not provide the characters and has left an exception pending.
    // Otherwise the buffer belongs to the VM, so it is copied before it is released.
    if (chars == nullptr) {
        env.ExceptionClear();
        return {};
    }
    std::string out(chars);
    env.ReleaseStringUTFChars(value, chars);
    return out;
}

// The exception's toString(), or a plain phrase when even that fails.
std::string Describe(JNIEnv& env, jthrowable thrown)
{
    jclass throwable = env.FindClass("java/lang/Throwable");
    jmethodID toString = throwable != nullptr ? env.GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString == nullptr) {
        // A failed lookup leaves its own exception pending, which would outlive this function if
        // it were not cleared.
        env.ExceptionClear();
        return "a Java exception";
    }
    auto text = static_cast<jstring>(env.CallObjectMethod(thrown, toString));
    if (env.ExceptionCheck()) {
        env.ExceptionClear();
        return "a Java exception";
    }
    return ToStdString(env, text);
}

// Walks the steps of one call into Java: each step either worked or left a reason, and a
// pending exception is always cleared before the next JNI call, as JNI requires.
class Steps {
public:
    explicit Steps(JNIEnv& env) : m_Env(env) {}

    // True (with the reason kept) when the step threw or gave nothing back.
    bool Failed(bool ok, std::string_view step)
    {
        // Tested before `ok`, because a failed lookup both throws and gives null, and the
        // exception's text says more than "not found". It is cleared before Describe, which makes
        // JNI calls itself; `thrown` is a local reference and stays usable after the clear.
        if (m_Env.ExceptionCheck()) {
            jthrowable thrown = m_Env.ExceptionOccurred();
            m_Env.ExceptionClear();
            m_Error.assign(step).append(": ").append(Describe(m_Env, thrown));
            return true;
        }
        if (!ok) {
            m_Error.assign(step).append(": not found");
            return true;
        }
        return false;
    }

    // Both failure branches of Failed write some text, so an empty m_Error means that no step has
    // failed.
    JniResult Result() const { return {m_Error.empty(), m_Error}; }

    // Goes through UTF-16 because JNI's NewStringUTF expects modified UTF-8, which encodes
    // characters beyond the first plane differently. Passing the length also keeps embedded NULs.
    jstring NewString(std::string_view utf8)
    {
        const std::u16string units = Utf8ToUtf16(utf8);
        return m_Env.NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    }

private:
    JNIEnv& m_Env;
    std::string m_Error;
};

// Reads a static String constant from the Java class. On null the reason is already in `steps`, so
// the caller returns without calling Failed again.
jstring StaticString(JNIEnv& env, Steps& steps, jclass type, const char* name)
{
    jfieldID field = env.GetStaticFieldID(type, name, "Ljava/lang/String;");
    if (steps.Failed(field != nullptr, name)) {
        return nullptr;
    }
    auto value = static_cast<jstring>(env.GetStaticObjectField(type, field));
    return steps.Failed(value != nullptr, name) ? nullptr : value;
}

// Must run inside a pushed local frame: it deletes none of the references it makes, and its early
// returns leave them to the caller's PopLocalFrame.
JniResult BuildAndStart(JNIEnv& env, jobject activity, std::string_view subject, std::string_view text,
                        std::string_view chooserTitle)
{
    Steps steps(env);

    // new Intent()
    jclass intentClass = env.FindClass(IntentClass);
    if (steps.Failed(intentClass != nullptr, "android.content.Intent")) {
        return steps.Result();
    }
    jmethodID constructor = env.GetMethodID(intentClass, "<init>", "()V");
    if (steps.Failed(constructor != nullptr, "Intent()")) {
        return steps.Result();
    }
    jobject intent = env.NewObject(intentClass, constructor);
    if (steps.Failed(intent != nullptr, "new Intent()")) {
        return steps.Result();
    }

    // intent.setAction(Intent.ACTION_SEND)
    jstring action = StaticString(env, steps, intentClass, "ACTION_SEND");
    jmethodID setAction = action != nullptr ? env.GetMethodID(intentClass, "setAction", IntentReturningStringSetter) : nullptr;
    // With a null action, StaticString has already recorded why; the short circuit keeps Failed
    // from overwriting that with "Intent.setAction: not found".
    if (action == nullptr || steps.Failed(setAction != nullptr, "Intent.setAction")) {
        return steps.Result();
    }
    env.CallObjectMethod(intent, setAction, action);
    // Passing true leaves only the exception check; the Intent that the setter returns is not
    // needed.
    if (steps.Failed(true, "Intent.setAction")) {
        return steps.Result();
    }

    // intent.setType("text/plain")
    jmethodID setType = env.GetMethodID(intentClass, "setType", IntentReturningStringSetter);
    if (steps.Failed(setType != nullptr, "Intent.setType")) {
        return steps.Result();
    }
    jstring plainText = steps.NewString("text/plain");
    if (steps.Failed(plainText != nullptr, "text/plain")) {
        return steps.Result();
    }
    env.CallObjectMethod(intent, setType, plainText);
    if (steps.Failed(true, "Intent.setType")) {
        return steps.Result();
    }

    // intent.putExtra(Intent.EXTRA_SUBJECT, subject); intent.putExtra(Intent.EXTRA_TEXT, text)
    jmethodID putExtra = env.GetMethodID(intentClass, "putExtra", PutStringExtra);
    if (steps.Failed(putExtra != nullptr, "Intent.putExtra")) {
        return steps.Result();
    }
    // The keys are Java field names: the loop resolves them to the constants' values and also uses
    // them as step names in errors.
    const std::pair<const char*, std::string_view> extras[] = {{"EXTRA_SUBJECT", subject}, {"EXTRA_TEXT", text}};
    for (const auto& [key, value] : extras) {
        jstring name = StaticString(env, steps, intentClass, key);
        if (name == nullptr) {
            return steps.Result();
        }
        jstring javaValue = steps.NewString(value);
        if (steps.Failed(javaValue != nullptr, key)) {
            return steps.Result();
        }
        env.CallObjectMethod(intent, putExtra, name, javaValue);
        if (steps.Failed(true, "Intent.putExtra")) {
            return steps.Result();
        }
    }

    // Intent chooser = Intent.createChooser(intent, chooserTitle)
    jmethodID createChooser = env.GetStaticMethodID(intentClass, "createChooser", CreateChooser);
    if (steps.Failed(createChooser != nullptr, "Intent.createChooser")) {
        return steps.Result();
    }
    jstring title = steps.NewString(chooserTitle);
    if (steps.Failed(title != nullptr, "chooser title")) {
        return steps.Result();
    }
    jobject chooser = env.CallStaticObjectMethod(intentClass, createChooser, intent, title);
    if (steps.Failed(chooser != nullptr, "Intent.createChooser")) {
        return steps.Result();
    }

    // activity.startActivity(chooser)
    jclass activityClass = env.GetObjectClass(activity);
    jmethodID startActivity =
        activityClass != nullptr ? env.GetMethodID(activityClass, "startActivity", StartActivity) : nullptr;
    if (steps.Failed(startActivity != nullptr, "Activity.startActivity")) {
        return steps.Result();
    }
    env.CallVoidMethod(activity, startActivity, chooser);
    // The return value can be dropped: if the call threw, the reason is now in `steps` and
    // Result() reports it.
    steps.Failed(true, "Activity.startActivity");
    return steps.Result();
}

} // namespace

JniResult StartShareChooser(JNIEnv& env, jobject activity, std::string_view subject, std::string_view text,
                            std::string_view chooserTitle)
{
    if (activity == nullptr) {
        return {false, "no activity to start the share sheet from"};
    }
    // On failure no frame was pushed, so this path clears the pending exception and must not pop.
    if (env.PushLocalFrame(LocalReferences) != 0) {
        env.ExceptionClear();
        return {false, "out of memory for JNI local references"};
    }
    JniResult result = BuildAndStart(env, activity, subject, text, chooserTitle);
    // `result` holds no Java reference, so it survives the pop; null means no reference is carried
    // into the outer frame.
    env.PopLocalFrame(nullptr);
    return result;
}

std::string PackageName(JNIEnv& env, jobject activity, std::string* error)
{
    const auto fail = [&](std::string reason) {
        if (error != nullptr) {
            *error = std::move(reason);
        }
        return std::string();
    };
    if (activity == nullptr) {
        return fail("no activity");
    }
    if (env.PushLocalFrame(LocalReferences) != 0) {
        env.ExceptionClear();
        return fail("out of memory for JNI local references");
    }
    Steps steps(env);
    std::string name;
    jclass activityClass = env.GetObjectClass(activity);
    jmethodID getPackageName =
        activityClass != nullptr ? env.GetMethodID(activityClass, "getPackageName", "()Ljava/lang/String;") : nullptr;
    if (!steps.Failed(getPackageName != nullptr, "getPackageName")) {
        auto value = static_cast<jstring>(env.CallObjectMethod(activity, getPackageName));
        if (!steps.Failed(value != nullptr, "getPackageName")) {
            name = ToStdString(env, value);
        }
    }
    const JniResult result = steps.Result();
    env.PopLocalFrame(nullptr);
    // `error` is written only on failure; on success the caller's string keeps its old content.
    return result.Ok ? name : fail(result.Error);
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    constexpr char32_t Replacement = 0xFFFD;
    std::u16string out;
    // No sequence yields more units than it has bytes (four bytes give two units), so this is
    // enough room.
    out.reserve(text.size());
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    std::size_t i = 0;
    while (i < text.size()) {
        const std::uint8_t lead = byte(i);
        int length = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        // The lead byte gives the length and the top bits of the code. Continuation bytes, 0xC0,
        // 0xC1 and 0xF5 upwards match no branch, keep length 0 and count as invalid.
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            length = 4;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        // A continuation byte that does not follow is a sequence of its own (one replacement),
        // so a truncated character never swallows the character after it.
        int taken = 1;
        bool valid = length > 0;
        for (; valid && taken < length; ++taken) {
            if (i + static_cast<std::size_t>(taken) >= text.size() || (byte(i + taken) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (byte(i + taken) & 0x3F);
        }
        // Refuses overlong forms (E0 80 80 gives 0, below 0x800), codes past Unicode's end, and
        // surrogates, which are not characters by themselves.
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))) {
            valid = false;
        }
        if (!valid) {
            out.push_back(static_cast<char16_t>(Replacement));
            // Skips only the bytes accepted so far: E2 82 41 breaks off with taken = 2, gives one
            // replacement, and 41 is then read as "A".
            i += static_cast<std::size_t>(taken);
            continue;
        }
        if (code >= 0x10000) {
            // Splits the code into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give
            // D83D and whose low ten bits give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

} // namespace engine::android
