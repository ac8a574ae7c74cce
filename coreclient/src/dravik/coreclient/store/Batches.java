package dravik.coreclient.store;

import java.util.ArrayList;
import java.util.List;

/** Walks a long list of ids without holding more than a batch of records. */
public final class Batches {
  private static final int SIZE = 500;

  private Batches() {}

  public static List<List<String>> of(List<String> ids) {
    return of(ids, SIZE);
  }

  public static List<List<String>> of(List<String> ids, int size) {
    List<List<String>> batches = new ArrayList<>();
    for (int first = 0; first < ids.size(); first += size) {
      batches.add(ids.subList(first, Math.min(ids.size(), first + size)));
    }
    return batches;
  }
}
