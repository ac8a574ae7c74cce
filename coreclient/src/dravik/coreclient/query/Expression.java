package dravik.coreclient.query;

import dravik.coreclient.record.Item;

/** Something that has a value, marks included, for each record. */
public interface Expression {
  String evaluate(Item item);
}
