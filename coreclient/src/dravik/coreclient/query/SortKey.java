package dravik.coreclient.query;

/** One BY or BY-DSND clause. */
final class SortKey {
  final Operand operand;
  final boolean descending;

  SortKey(Operand operand, boolean descending) {
    this.operand = operand;
    this.descending = descending;
  }
}
