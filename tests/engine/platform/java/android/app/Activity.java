package android.app;

import android.content.ActivityNotFoundException;
import android.content.Intent;
import chase.standin.CallLog;

// A stand-in for the game's activity: records what it is asked to start, and can be told to
// refuse the way a phone without a matching app does.
public class Activity {
    public boolean refuseStarts = false;

    public void startActivity(Intent intent) {
        CallLog.add("Activity.startActivity(" + intent + ")");
        if (refuseStarts) {
            throw new ActivityNotFoundException("No Activity found to handle " + intent);
        }
    }

    public String getPackageName() {
        CallLog.add("Activity.getPackageName()");
        return "org.chase.standin";
    }
}
