package dravik.coreclient.selection;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.host.Routines;
import dravik.coreclient.query.Expression;
import dravik.coreclient.record.FieldRef;
import dravik.coreclient.record.Item;
import dravik.coreclient.record.Marks;
import dravik.coreclient.store.Column;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;

/** "NAME_$_#1_$_X": the result of a routine for field 1 and the literal X. */
final class UserField implements Column {
  private final Routines routines;
  private final String name;
  private final String company;
  private final List<Expression> arguments = new ArrayList<>();

  UserField(List<String> parts, String company, Routines routines) {
    this.routines = routines;
    this.name = parts.get(0);
    this.company = company;
    routines.require(name);
    for (String part : parts.subList(1, parts.size())) {
      boolean isField = part.startsWith("#") && FieldRef.isWritten(part.substring(1));
      arguments.add(isField ? FieldRef.parse(part.substring(1))::valueIn : item -> part);
    }
  }

  @Override
  public List<String> valuesOf(List<Item> items, Cancellation cancellation) throws IOException {
    return routines.call(
        name, company, items.stream().map(this::argumentsFor).collect(Collectors.toList()), cancellation);
  }

  private String argumentsFor(Item item) {
    return Marks.join(
        arguments.stream().map(argument -> argument.evaluate(item)).collect(Collectors.toList()),
        Marks.FIELD);
  }
}
