package chase.standin;

import java.util.ArrayList;
import java.util.List;

// What the stand-in Android classes were asked, one line per call, in order. The native test
// reads it with take() and compares it line by line.
public final class CallLog {
    private static final List<String> s_Lines = new ArrayList<>();

    private CallLog() {}

    public static synchronized void add(String line) { s_Lines.add(line); }

    public static synchronized String[] take() {
        String[] lines = s_Lines.toArray(new String[0]);
        s_Lines.clear();
        return lines;
    }

    // A string argument: the name of the Intent constant when it is that very object (so a
    // caller that spells the value out instead of reading the constant is caught), else quoted.
    public static String argument(CharSequence value) {
        if (value == null) {
            return "null";
        }
        String[][] constants = {
            {"ACTION_SEND", android.content.Intent.ACTION_SEND},
            {"EXTRA_SUBJECT", android.content.Intent.EXTRA_SUBJECT},
            {"EXTRA_TEXT", android.content.Intent.EXTRA_TEXT},
        };
        for (String[] constant : constants) {
            if (value == constant[1]) {
                return "Intent." + constant[0];
            }
        }
        return "\"" + value + "\" (" + value.getClass().getSimpleName() + ")";
    }
}
