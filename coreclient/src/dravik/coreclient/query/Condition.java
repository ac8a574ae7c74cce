package dravik.coreclient.query;

import dravik.coreclient.record.Item;
import java.util.function.Predicate;

/** A parsed selection condition. */
interface Condition {
  /** For evaluation here. */
  Predicate<Item> bind(Scope scope);

  /** For evaluation by the host. */
  String render(HostSyntax syntax);
}
