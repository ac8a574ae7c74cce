package dravik.coreclient.query;

import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Predicate;

/** LIKE and UNLIKE: true when any value fits the pattern, or does not. Only "..." is a wildcard. */
final class Like implements Condition {
  private final Operand subject;
  private final boolean wanted;
  /** What stands before, between and behind the wildcards. */
  private final List<String> pieces = new ArrayList<>();

  /** The pattern comes in parts, so that a full stop at the end of one is not taken into a wildcard. */
  Like(Operand subject, boolean wanted, List<String> parts) {
    this.subject = subject;
    this.wanted = wanted;
    for (String part : parts) {
      String[] split = part.split("\\.\\.\\.", -1);
      if (!pieces.isEmpty()) {
        split[0] = pieces.remove(pieces.size() - 1) + split[0];
      }
      pieces.addAll(Arrays.asList(split));
    }
  }

  @Override
  public Predicate<Item> bind(Scope scope) {
    Expression field = subject.bind(scope);
    return item -> Marks.leaves(field.evaluate(item)).stream().anyMatch(value -> fits(value) == wanted);
  }

  private boolean fits(String value) {
    String first = pieces.get(0);
    if (pieces.size() == 1) {
      return value.equals(first);
    }
    if (!value.startsWith(first)) {
      return false;
    }
    int place = first.length();
    for (String piece : pieces.subList(1, pieces.size() - 1)) {
      int found = value.indexOf(piece, place);
      if (found < 0) {
        return false;
      }
      place = found + piece.length();
    }
    String last = pieces.get(pieces.size() - 1);
    return value.length() - place >= last.length() && value.endsWith(last);
  }

  @Override
  public String render(HostSyntax syntax) {
    return syntax.subject(subject) + (wanted ? " LIKE " : " UNLIKE ") + syntax.pattern(pieces);
  }
}
