package dravik.coreclient.record;

import dravik.coreclient.base.RequestException;

/** One record with its id, both as {@link WireText}. */
public final class Item {
  public final String id;
  public final String content;

  public Item(String id, String content) {
    this.id = id;
    this.content = content;
  }

  /** Field 0 is the id. */
  public String field(int number) {
    return number == 0 ? id : Marks.piece(content, Marks.FIELD, number);
  }

  /** An error that names this record. */
  public RequestException error(String problem) {
    return new RequestException("Record \"%s\": %s", WireText.toUnicode(id), problem);
  }
}
