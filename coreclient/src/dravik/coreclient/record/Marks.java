package dravik.coreclient.record;

import java.util.ArrayList;
import java.util.List;

/** The marks of a dynamic array, and cutting at them. */
public final class Marks {
  public static final char ITEM = 0xFF;
  public static final char FIELD = 0xFE;
  public static final char VALUE = 0xFD;
  public static final char SUB_VALUE = 0xFC;

  private Marks() {}

  public static boolean isMark(char letter) {
    return letter >= SUB_VALUE;
  }

  /** Counts from 1; empty when there are fewer. */
  public static String piece(String text, char mark, int number) {
    int start = 0;
    for (int passed = 1; passed < number; passed++) {
      start = text.indexOf(mark, start) + 1;
      if (start == 0) {
        return "";
      }
    }
    int end = text.indexOf(mark, start);
    return text.substring(start, end < 0 ? text.length() : end);
  }

  /** An empty text has one, empty, piece. */
  public static List<String> split(String text, char mark) {
    List<String> pieces = new ArrayList<>();
    int start = 0;
    for (int end = text.indexOf(mark); end >= 0; end = text.indexOf(mark, start)) {
      pieces.add(text.substring(start, end));
      start = end + 1;
    }
    pieces.add(text.substring(start));
    return pieces;
  }

  /** Every value and sub-value of a field. */
  public static List<String> leaves(String field) {
    return split(field.replace(SUB_VALUE, VALUE), VALUE);
  }

  public static String join(List<String> pieces, char mark) {
    return String.join(String.valueOf(mark), pieces);
  }
}
