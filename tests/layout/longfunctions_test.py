#!/usr/bin/env python3
"""The long-function finder on small sources: what counts as a function, and what it
must not be fooled by."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from longfunctions import long_functions  # noqa: E402


def body(n):
    """n lines of statements."""
    return "".join(f"    x += {i};\n" for i in range(n))


# name, source, limit, the functions found as (first line, last line, name)
CASES = [
    ("81 lines is too long", "void f() {\n" + body(79) + "}\n", 80, [(1, 81, "f")]),
    ("80 lines is fine", "void f() {\n" + body(78) + "}\n", 80, []),
    ("counted from the signature's first line",
     "int x;\nstatic int\nf(int a,\n  int b) {\n" + body(2) + "}\n", 5, [(2, 7, "f")]),
    ("a template head's class is no class",
     "template <class F>\nvoid visit(F& f) {\n" + body(4) + "}\n", 5, [(1, 7, "visit")]),
    ("a class's inline methods, not the class",
     "class A {\n  int a_{0};\n  void m() {\n" + body(4) + "  }\n};\n", 5, [(3, 8, "m")]),
    ("a constructor with an initializer list",
     "A::A(int v)\n    : v_(v), w_{v} {\n" + body(4) + "}\n", 5, [(1, 7, "A::A")]),
    ("braces in strings, characters and comments",
     'void f() {\n  s = "}}";\n  c = \'}\';\n  // }\n  /* } */\n' + body(1) + "}\nvoid g() {\n}\n", 6,
     [(1, 7, "f")]),
    ("a raw string with braces and quotes",
     'void f() {\n  s = R"x(a } " })x";\n' + body(3) + "}\n", 5, [(1, 6, "f")]),
    ("wide character literals and digit separators",
     "void f() {\n  c = u'\u30a2';\n  n = 1'000'000;\n  d = u'}';\n" + body(1) + "}\n", 5, [(1, 6, "f")]),
    ("a lambda counts with its function",
     "void f() {\n  auto g = [] {\n" + body(3) + "  };\n}\n", 6, [(1, 7, "f")]),
    ("a namespace and an initializer are no functions",
     "namespace n {\nconst int t[] = {\n" + body(8) + "};\n}\n", 5, []),
    ("a macro call before a class",
     "Q_DECLARE_METATYPE(T)\nstruct S {\n" + "  int a;\n" * 8 + "};\n", 5, []),
    ("a preprocessor line with a brace",
     "#define OPEN {\nvoid f() {\n" + body(2) + "}\n", 3, [(2, 5, "f")]),
]


class LongFunctions(unittest.TestCase):
    def test_cases(self):
        for name, source, limit, want in CASES:
            with self.subTest(name):
                self.assertEqual(long_functions(source, limit), want)


if __name__ == "__main__":
    unittest.main()
