package dravik.coreclient.store;

import dravik.coreclient.base.Cancellation;
import dravik.coreclient.record.Item;
import java.io.IOException;
import java.util.List;

/**
 * A value that is computed for each record. It gets many at once, because it may have to ask another
 * process.
 */
public interface Column {
  List<String> valuesOf(List<Item> items, Cancellation cancellation) throws IOException;
}
