package android.content;

import chase.standin.CallLog;

// A stand-in for Android's Intent with the members the share path uses (and the overloads a
// caller could pick by mistake); every call is written to the call log.
public class Intent {
    public static final String ACTION_SEND = "android.intent.action.SEND";
    public static final String ACTION_CHOOSER = "android.intent.action.CHOOSER";
    public static final String EXTRA_SUBJECT = "android.intent.extra.SUBJECT";
    public static final String EXTRA_TEXT = "android.intent.extra.TEXT";

    private static int s_Created;
    private final int m_Id;

    public Intent() {
        m_Id = ++s_Created;
        CallLog.add("new " + this);
    }

    public Intent(String action) {
        m_Id = ++s_Created;
        CallLog.add("new " + this + "(" + CallLog.argument(action) + ")");
    }

    private Intent(boolean quiet) { m_Id = ++s_Created; }

    public static void resetIds() { s_Created = 0; }

    public Intent setAction(String action) {
        CallLog.add(this + ".setAction(" + CallLog.argument(action) + ")");
        return this;
    }

    public Intent setType(String type) {
        CallLog.add(this + ".setType(" + CallLog.argument(type) + ")");
        return this;
    }

    public Intent putExtra(String name, String value) {
        CallLog.add(this + ".putExtra(" + CallLog.argument(name) + ", " + CallLog.argument(value) + ")");
        return this;
    }

    public Intent putExtra(String name, CharSequence value) {
        CallLog.add(this + ".putExtra(" + CallLog.argument(name) + ", CharSequence " + CallLog.argument(value) + ")");
        return this;
    }

    public Intent putExtra(String name, int value) {
        CallLog.add(this + ".putExtra(" + CallLog.argument(name) + ", int " + value + ")");
        return this;
    }

    public static Intent createChooser(Intent target, CharSequence title) {
        Intent chooser = new Intent(true);
        CallLog.add("Intent.createChooser(" + target + ", " + CallLog.argument(title) + ") -> " + chooser);
        return chooser;
    }

    @Override
    public String toString() { return "Intent#" + m_Id; }
}
