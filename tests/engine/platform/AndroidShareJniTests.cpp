// The Android share path run against a real Java virtual machine: the JDK's JVM is started
// through the invocation API with stand-in classes named android.content.Intent and
// android.app.Activity (tests/engine/platform/java) that log every call they receive. The log is
// compared line by line, so any change to a call, its order or an argument fails here.
#include "engine/platform/AndroidShare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::android::JniResult;

// One JVM for the process (JNI allows no second one), with our stand-in classes on its class
// path and JNI's own checks on.
class JvmEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string classPath = std::string("-Djava.class.path=") + CHASE_JNI_CLASS_DIR;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            // The JVM's own signal handlers stay out of the way of a sanitizer's.
            {const_cast<char*>("-Xrs"), nullptr},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = static_cast<jint>(std::size(options));
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        void* env = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&s_Vm, &env, &args), JNI_OK) << "the JVM did not start";
        s_Env = static_cast<JNIEnv*>(env);
    }
    // The JVM is left running: DestroyJavaVM may wait for its own threads, and the process ends
    // right after the tests anyway.

    static JNIEnv* Env() { return s_Env; }

private:
    static inline JavaVM* s_Vm = nullptr;
    static inline JNIEnv* s_Env = nullptr;
};

[[maybe_unused]] const auto* const s_Jvm = ::testing::AddGlobalTestEnvironment(new JvmEnvironment);

class AndroidShareJni : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(JvmEnvironment::Env(), nullptr);
        m_Env = JvmEnvironment::Env();
        ASSERT_EQ(m_Env->PushLocalFrame(64), 0);
        m_CallLog = m_Env->FindClass("chase/standin/CallLog");
        ASSERT_NE(m_CallLog, nullptr) << "stand-in classes missing from " << CHASE_JNI_CLASS_DIR;
        jclass intent = m_Env->FindClass("android/content/Intent");
        ASSERT_NE(intent, nullptr);
        m_Env->CallStaticVoidMethod(intent, m_Env->GetStaticMethodID(intent, "resetIds", "()V"));
        ASSERT_FALSE(ThrewInJava());
        jclass activityClass = m_Env->FindClass("android/app/Activity");
        ASSERT_NE(activityClass, nullptr);
        m_Activity = m_Env->NewObject(activityClass, m_Env->GetMethodID(activityClass, "<init>", "()V"));
        ASSERT_FALSE(ThrewInJava());
        ASSERT_NE(m_Activity, nullptr);
        TakeCalls();
    }
    void TearDown() override
    {
        EXPECT_FALSE(m_Env->ExceptionCheck()) << "a Java exception was left pending";
        m_Env->ExceptionClear();
        m_Env->PopLocalFrame(nullptr);
    }

    // The test's own calls check for exceptions too, so that the JVM's JNI checks (which the
    // test's run fails on) speak only of the code under test.
    bool ThrewInJava()
    {
        if (!m_Env->ExceptionCheck()) {
            return false;
        }
        m_Env->ExceptionDescribe();
        m_Env->ExceptionClear();
        return true;
    }

    // The stand-ins' call log since the last take.
    std::vector<std::string> TakeCalls()
    {
        auto lines = static_cast<jobjectArray>(
            m_Env->CallStaticObjectMethod(m_CallLog, m_Env->GetStaticMethodID(m_CallLog, "take", "()[Ljava/lang/String;")));
        std::vector<std::string> out;
        if (ThrewInJava() || lines == nullptr) {
            ADD_FAILURE() << "the call log could not be read";
            return out;
        }
        const jsize count = m_Env->GetArrayLength(lines);
        for (jsize i = 0; i < count; ++i) {
            auto line = static_cast<jstring>(m_Env->GetObjectArrayElement(lines, i));
            if (ThrewInJava()) {
                ADD_FAILURE();
                return out;
            }
            const jchar* units = m_Env->GetStringChars(line, nullptr);
            std::u16string text(reinterpret_cast<const char16_t*>(units), static_cast<std::size_t>(m_Env->GetStringLength(line)));
            m_Env->ReleaseStringChars(line, units);
            out.push_back(ToUtf8(text));
            m_Env->DeleteLocalRef(line);
        }
        m_Env->DeleteLocalRef(lines);
        return out;
    }

    static std::string ToUtf8(const std::u16string& text)
    {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char32_t code = text[i];
            if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size()) {
                code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
            }
            if (code < 0x80) {
                out.push_back(static_cast<char>(code));
            } else if (code < 0x800) {
                out.push_back(static_cast<char>(0xC0 | (code >> 6)));
                out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            } else if (code < 0x10000) {
                out.push_back(static_cast<char>(0xE0 | (code >> 12)));
                out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            } else {
                out.push_back(static_cast<char>(0xF0 | (code >> 18)));
                out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
                out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
            }
        }
        return out;
    }

    JNIEnv* m_Env = nullptr;
    jclass m_CallLog = nullptr;
    jobject m_Activity = nullptr;
};

TEST_F(AndroidShareJni, BuildsTheSendIntentAndStartsItsChooserOnTheActivity)
{
    const JniResult result = engine::android::StartShareChooser(
        *m_Env, m_Activity, "Invite", "Catch me if you can https://store.example/store/apps/details?id=org.chase.game",
        "Share your high score");
    EXPECT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{
                               "new Intent#1",
                               "Intent#1.setAction(Intent.ACTION_SEND)",
                               "Intent#1.setType(\"text/plain\" (String))",
                               "Intent#1.putExtra(Intent.EXTRA_SUBJECT, \"Invite\" (String))",
                               "Intent#1.putExtra(Intent.EXTRA_TEXT, \"Catch me if you can "
                               "https://store.example/store/apps/details?id=org.chase.game\" (String))",
                               "Intent.createChooser(Intent#1, \"Share your high score\" (String)) -> Intent#2",
                               "Activity.startActivity(Intent#2)",
                           }));
}

TEST_F(AndroidShareJni, TextsReachJavaAsTheirCharactersWhateverTheirBytes)
{
    struct Case {
        std::string Utf8;
        std::string InJava;
    };
    const Case cases[] = {
        {"", ""},
        {"Gefangen! \xC3\xBC \xE2\x98\x85 \xF0\x9F\x8F\x83", "Gefangen! \xC3\xBC \xE2\x98\x85 \xF0\x9F\x8F\x83"},
        // A lone continuation byte, a truncated character and an encoded surrogate each become
        // one replacement character; the text around them stays.
        {"a\x80" "b", "a\xEF\xBF\xBD" "b"},
        {"a\xE2\x98" "b", "a\xEF\xBF\xBD" "b"},
        {"a\xED\xA0\x80" "b", "a\xEF\xBF\xBD" "b"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine::android::StartShareChooser(*m_Env, m_Activity, c.Utf8, "x", "t").Ok);
        const std::vector<std::string> calls = TakeCalls();
        ASSERT_EQ(calls.size(), 7u);
        EXPECT_EQ(calls[3], "Intent#" + std::to_string(2 * (&c - cases) + 1) + ".putExtra(Intent.EXTRA_SUBJECT, \"" + c.InJava +
                                "\" (String))")
            << "from " << testing::PrintToString(c.Utf8);
    }
}

TEST_F(AndroidShareJni, AnActivityThatRefusesIsReportedAndLeavesNoExceptionPending)
{
    jclass activityClass = m_Env->GetObjectClass(m_Activity);
    m_Env->SetBooleanField(m_Activity, m_Env->GetFieldID(activityClass, "refuseStarts", "Z"), JNI_TRUE);
    ASSERT_FALSE(ThrewInJava());
    for (int attempt = 0; attempt < 100; ++attempt) { // local references are released each time
        const JniResult result = engine::android::StartShareChooser(*m_Env, m_Activity, "Invite", "text", "title");
        ASSERT_FALSE(result.Ok);
        EXPECT_NE(result.Error.find("Activity.startActivity"), std::string::npos) << result.Error;
        EXPECT_NE(result.Error.find("android.content.ActivityNotFoundException"), std::string::npos) << result.Error;
        ASSERT_FALSE(m_Env->ExceptionCheck());
    }
    EXPECT_EQ(TakeCalls().size(), 700u);

    const JniResult none = engine::android::StartShareChooser(*m_Env, nullptr, "Invite", "text", "title");
    EXPECT_FALSE(none.Ok);
    EXPECT_TRUE(TakeCalls().empty()) << "without an activity nothing is built";
}

TEST_F(AndroidShareJni, ThePackageNameIsTheActivitys)
{
    std::string error;
    EXPECT_EQ(engine::android::PackageName(*m_Env, m_Activity, &error), "org.chase.standin") << error;
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"Activity.getPackageName()"});
}

} // namespace
