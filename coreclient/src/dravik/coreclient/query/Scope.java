package dravik.coreclient.query;

import dravik.coreclient.record.FieldRef;
import java.util.function.Supplier;

/** Gives names their place in a record, and notes whether anything but the id was asked for. */
public final class Scope {
  private final Supplier<Dictionary> dictionary;
  private boolean readsContent;

  /** The dictionary is fetched only when a name occurs. */
  public Scope(Supplier<Dictionary> dictionary) {
    this.dictionary = dictionary;
  }

  Expression column(String name) {
    FieldRef place = dictionary.get().placeOf(name);
    readsContent |= !place.isId();
    return place::valueIn;
  }

  public boolean readsContent() {
    return readsContent;
  }
}
