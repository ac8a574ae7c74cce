package dravik.coreclient.query;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.Optional;
import java.util.function.Supplier;
import java.util.regex.Pattern;

/**
 * Writes a query for the host's own SELECT, which is a command line there. Nothing of a request is passed on
 * as it came: names are taken from the dictionary, and literals only when they are harmless to a shell and
 * mean no more to the host than they say. What cannot be written so is evaluated here instead.
 */
public final class HostSyntax {
  private static final Pattern NAME = Pattern.compile("[A-Za-z@][A-Za-z0-9._]*");
  /** Quotes, what a shell reads inside quotes, the host's wildcards, control characters and marks. */
  private static final Pattern SPECIAL = Pattern.compile("['\"`\\\\$!\\[\\]^\\x00-\\x1F\\x7F\\xFB-\\xFF]");
  /** In the host's patterns "3N" means three digits, "~" negates, and "...." can be read in two ways. */
  private static final Pattern PATTERN_CODE = Pattern.compile("(?i)\\d[ANX]|~|\\.{4}");
  private static final Pattern OPERATOR = Pattern.compile("[-+*/:(),\\[\\]]");
  /** None of these reads a file or calls a program, as TRANS, SUBR and the conversions can. */
  private static final List<String> FUNCTIONS = Arrays.asList("ABS", "COUNT", "DCOUNT", "DOWNCASE", "EXTRACT",
      "FIELD", "INDEX", "INT", "LEFT", "LEN", "MOD", "RIGHT", "SUM", "TRIM", "UPCASE");

  private static final class NotExpressible extends RuntimeException {
    private static final long serialVersionUID = 1;
  }

  private final Supplier<Dictionary> dictionary;

  public HostSyntax(Supplier<Dictionary> dictionary) {
    this.dictionary = dictionary;
  }

  /** What follows the file's name in a SELECT. */
  public Optional<String> clauses(Query query) {
    return attempt(() -> {
      StringBuilder text = new StringBuilder();
      if (query.condition != null) {
        text.append("WITH ").append(query.condition.render(this)).append(' ');
      }
      for (SortKey key : query.sortKeys) {
        text.append(key.descending ? "BY-DSND " : "BY ").append(operand(key.operand)).append(' ');
      }
      return text + "BY @ID";
    });
  }

  /** An EVAL's expression in the host's BASIC. */
  public Optional<String> expression(String text) {
    return attempt(() -> basic(text));
  }

  private static Optional<String> attempt(Supplier<String> writer) {
    try {
      return Optional.of(writer.get());
    } catch (NotExpressible refused) {
      return Optional.empty();
    }
  }

  String subject(Operand operand) {
    require(operand.kind != Operand.Kind.LITERAL);
    return operand(operand);
  }

  String operand(Operand operand) {
    switch (operand.kind) {
      case NAME:
        return name(operand.text);
      case EVAL:
        return "EVAL '" + basic(operand.text) + "'";
      default:
        require(!operand.text.contains("..."));
        return "'" + plain(operand.text) + "'";
    }
  }

  String pattern(List<String> pieces) {
    String pattern = plain(String.join("...", pieces));
    require(!PATTERN_CODE.matcher(pattern).find());
    return "'" + pattern + "'";
  }

  private String basic(String expression) {
    List<String> words = new ArrayList<>();
    for (Tokens tokens = new Tokens(expression); !tokens.atEnd();) {
      Token token = tokens.next();
      if (token.kind == Token.Kind.WORD && tokens.peek().is("(")) {
        String function = token.text.toUpperCase(Locale.ROOT);
        require(FUNCTIONS.contains(function));
        words.add(function + tokens.next().text);
      } else {
        words.add(basicWord(token));
      }
    }
    return String.join(" ", words);
  }

  private String basicWord(Token token) {
    switch (token.kind) {
      case WORD:
        return name(token.text);
      case NUMBER:
        return token.text;
      case SYMBOL:
        require(OPERATOR.matcher(token.text).matches());
        return token.text;
      default:
        return '"' + plain(token.text) + '"';
    }
  }

  private String name(String written) {
    String name = dictionary.get().hostNameOf(written);
    require(name != null && NAME.matcher(name).matches());
    return name;
  }

  private static String plain(String literal) {
    require(!SPECIAL.matcher(literal).find());
    return literal;
  }

  private static void require(boolean expressible) {
    if (!expressible) {
      throw new NotExpressible();
    }
  }
}
