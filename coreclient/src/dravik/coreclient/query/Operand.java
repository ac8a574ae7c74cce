package dravik.coreclient.query;

/** One side of a comparison, or what a sort clause names. */
final class Operand {
  enum Kind { NAME, LITERAL, EVAL }

  final Kind kind;
  final String text;

  Operand(Kind kind, String text) {
    this.kind = kind;
    this.text = text;
  }

  Expression bind(Scope scope) {
    switch (kind) {
      case NAME:
        return scope.column(text);
      case EVAL:
        return EvalParser.compile(text, scope);
      default:
        return item -> text;
    }
  }
}
