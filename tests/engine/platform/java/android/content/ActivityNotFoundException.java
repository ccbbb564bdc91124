package android.content;

// Thrown by startActivity when nothing handles the intent, as on a phone.
public class ActivityNotFoundException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    public ActivityNotFoundException(String message) { super(message); }
}
