#!/usr/bin/env python3
"""Rows where scaling down by a power of ten must divide, bit for bit.

Models number reading (SDbl: Val's digits, FPower10, the store to a Double) and FloatToDecimal
in exact rational arithmetic, once with FPower10 dividing by its table entries and once with it
multiplying by the Extended nearest each reciprocal (at every step, or at the steps named). The
rows printed are inputs where the two give another Double or another digit string; the tables
in sdbl_test.cpp and float_to_decimal_test.cpp hold them.

    python3 derive_division_rows.py            # the rows of the tables, derived
    python3 derive_division_rows.py --search   # more candidates, seeded (a minute or two)

Standard library only; nothing here calls the program.
"""

import random
import re
import sys
from fractions import Fraction

EXTENDED = (64, -16382)  # significant bits, least normal exponent
DOUBLE = (53, -1022)


def floor_log2(x):
    """e with 2^e <= x < 2^(e+1), for a positive Fraction x."""
    num, den = x.numerator, x.denominator
    e = num.bit_length() - den.bit_length()
    if (num << max(0, -e)) < (den << max(0, e)):
        e -= 1
    return e


def round_to(x, fmt):
    """x rounded to the format, to nearest with ties to even (gradual underflow included)."""
    if x == 0:
        return Fraction(0)
    bits, emin = fmt
    sign = -1 if x < 0 else 1
    x = abs(x)
    quantum = Fraction(2) ** (max(floor_log2(x), emin) - (bits - 1))
    return sign * rint(x / quantum) * quantum


def rint(x):
    """x rounded to an integer, ties to even."""
    q, r = divmod(x.numerator, x.denominator)
    if 2 * r > x.denominator or (2 * r == x.denominator and q % 2 == 1):
        q += 1
    return Fraction(q)


def ext(x):
    return round_to(x, EXTENDED)


# The power-of-ten table: each entry the Extended nearest its exact power.
P = [ext(Fraction(10) ** i) for i in range(32)]
Q = [None] + [ext(Fraction(10) ** (32 * k)) for k in range(1, 16)]
R = [None] + [ext(Fraction(10) ** (512 * j)) for j in range(1, 10)]


def steps(n):
    """The table entries that scale by 10^|n|, in their order, as (table, index, entry)."""
    m = abs(n)
    entries = [("P", m % 32, P[m % 32])]
    if (m // 32) % 16:
        entries.append(("Q", (m // 32) % 16, Q[(m // 32) % 16]))
    if m // 512:
        entries.append(("R", m // 512, R[m // 512]))
    return entries


def names(n):
    return ", ".join(f"{table}[{i}]" for table, i, _ in steps(n))


ALL = "PQR"


def fpower10(x, n, reciprocal=""):
    """FPower10 for 0 < |n| < 5120; for n < 0 the steps from the tables named in reciprocal
    multiply by the Extended nearest 1/entry instead of dividing by the entry."""
    for table, _, entry in steps(n):
        if n > 0:
            x = ext(x * entry)
        elif table in reciprocal:
            x = ext(x * ext(1 / entry))
        else:
            x = ext(x / entry)
    return x


def read(text, reciprocal=""):
    """SDbl of a well-formed unsigned text: digits, optionally '.' and digits, optionally 'E'."""
    mantissa, _, exponent = text.upper().partition("E")
    whole, _, fraction = mantissa.partition(".")
    x = Fraction(0)
    for d in whole + fraction:
        x = ext(ext(x * 10) + int(d))
    scale = int(exponent or "0") - len(fraction)
    if scale:
        x = fpower10(x, scale, reciprocal)
    return float(round_to(x, DOUBLE))


def float_to_decimal(v, reciprocal=""):
    """(E, digits) of FloatToDecimal with precision 15 for a finite nonzero Double."""
    a = Fraction(abs(v))
    exponent = (floor_log2(a) * 19728 >> 16) + 1  # >> floors, like the arithmetic shift
    scale = 18 - exponent
    n = rint(fpower10(a, scale, reciprocal) if scale else a)
    if n >= 10**18:
        n = ext(n / 10)
        exponent += 1
    n = rint(n)
    d = f"{int(n):018d}"
    if d[15] >= "5":
        head = d[:15].rstrip("9")
        if not head:
            return exponent + 1, "1"
        return exponent, head[:-1] + chr(ord(head[-1]) + 1)
    return exponent, d[:15].rstrip("0")


def scale_of_double(v):
    return 18 - ((floor_log2(Fraction(abs(v))) * 19728 >> 16) + 1)


def estimate_low(v):
    """Whether FloatToDecimal's first N reaches 10^18, so that it divides by ten."""
    return rint(fpower10(Fraction(abs(v)), scale_of_double(v))) >= 10**18


def text_scale(text):
    mantissa, _, exponent = text.upper().partition("E")
    return int(exponent or "0") - len(mantissa.partition(".")[2])


# The rows of the tables. Reading: one scaling by P only, by P then Q, by P, Q and R, and results
# in the Double's subnormal range. Writing: scales by P only and by P then Q, some with the
# decimal exponent estimate one too low. Each row differs with a reciprocal at every step; taken
# together they also differ with a reciprocal at one step alone, whichever it is.
READ_ROWS = [
    "39281026E-18",
    "5333034896503E-13",
    "4494E-182",
    "2350020E-166",
    "9373109" + "0" * 267 + "E-566",
    "50307992" + "0" * 278 + "E-573",
    "1369411725842265134E-326",
    "1476415259280933319E-326",
]
WRITE_ROWS = [
    4.983086037128565e40,
    9.187087876874145e24,
    3.183637455646385e98,
    1.229350201277695e152,
    1.363949865908945e32,
    1.670843740236055e190,
]


def cpp_text(text):
    """The text as a C++ QString expression, a long run of zeros as a QString of them."""
    run = re.search("0{20,}", text)
    if not run:
        return f'u"{text}"_s'
    head, tail = text[: run.start()], text[run.end() :]
    return f"u\"{head}\"_s + QString({len(run[0])}, u'0') + u\"{tail}\"_s"


def print_rows():
    """The rows as they stand in the tables, each checked to differ under a reciprocal."""
    caught = set()
    print("// sdbl_test.cpp, SDbl.ReadsTheEdgeCases...")
    for text in READ_ROWS:
        defined, faulty = read(text), read(text, ALL)
        assert defined != faulty, text
        alone = [t for t in ALL if read(text, t) != defined]
        caught.update(alone)
        where = "above" if faulty > defined else "below"
        subnormal = "subnormal; " if defined < 2.0**-1022 else ""
        print(f"{{{cpp_text(text)}, {defined!r}}},  // {subnormal}{names(text_scale(text))}")
        print(f"    (with a reciprocal: {faulty!r}, the Double {where}; at {alone} alone too)")
    print("// float_to_decimal_test.cpp, FloatToDecimal.GivesFifteenDigits...")
    for v in WRITE_ROWS:
        (e, digits), faulty = float_to_decimal(v), float_to_decimal(v, ALL)
        assert (e, digits) != faulty, v
        alone = [t for t in ALL if float_to_decimal(v, t) != (e, digits)]
        caught.update(alone)
        low = "; N reaches 10^18" if estimate_low(v) else ""
        print(f'{{{v!r}, false, {e}, "{digits}"}},  // {names(scale_of_double(v))}{low}')
        print(f'    (with a reciprocal: "{faulty[1]}", E = {faulty[0]}; at {alone} alone too)')
    assert caught == set(ALL), caught


def search(tries=100000):
    rng = random.Random(1103)

    def report(what, make, test):
        found = 0
        for _ in range(tries):
            item = make()
            if test(item):
                print(what, re.sub("0{20,}", lambda z: f"<{len(z[0])} zeros>", str(item)))
                found += 1
                if found == 4:
                    return

    def differs_read(text):
        return read(text) != read(text, ALL)

    def digits(lo, hi):
        return rng.randrange(1, 10 ** rng.randint(lo, hi))

    # Texts of up to 19 digits and a negative exponent, by the steps their scaling takes.
    report("read P:", lambda: f"{digits(1, 19)}E-{rng.randint(1, 31)}", differs_read)
    report("read P+Q:", lambda: f"{digits(1, 19)}E-{rng.randint(32, 300)}", differs_read)
    # Just below the least normal Double, where the subnormal grid still keeps most bits.
    report("read subnormal:", lambda: f"{rng.randrange(10**18, 2 * 10**18)}E-326", differs_read)

    # R: digits beyond 10^188, so that a scale of 512 or more still leaves a Double;
    # these also differ with a reciprocal at the R step alone. The digits are read once for a
    # run of exponents.
    found = 0
    while found < 4:
        text = f"{digits(1, 12)}{'0' * rng.randint(215, 280)}"
        x = Fraction(0)
        for d in text:
            x = ext(ext(x * 10) + int(d))
        for m in range(512, len(text) + 300):
            defined = round_to(fpower10(x, -m), DOUBLE)
            if defined == 0:
                break
            if all(round_to(fpower10(x, -m, r), DOUBLE) != defined for r in (ALL, "R")):
                print("read with R:", re.sub("0{20,}", lambda z: f"<{len(z[0])} zeros>", text),
                      f"E-{m}", names(-m))
                found += 1

    # Doubles whose scaled value lies next to ...499.5 (or ...4995 before the division by ten),
    # where a change of one in N turns D16 from 4 into 5. The estimate is one too low only just
    # above a power of ten, hence the leading 1 there.
    def near_half(lo, hi, top=10):
        def make():
            head = rng.randrange(10**14, top * 10**14) * 10000 + 4995
            power = Fraction(10) ** rng.randint(lo, hi)
            return float(round_to(Fraction(head, 10**19) * power, DOUBLE))

        return make

    def differs_write(v):
        return float_to_decimal(v) != float_to_decimal(v, ALL)

    report("write P:", near_half(19, 49), differs_write)
    report("write P+Q:", near_half(50, 308), differs_write)

    def low_and_differs(v):
        return estimate_low(v) and differs_write(v)

    report("write, N reaches 10^18:", near_half(19, 308, 2), low_and_differs)


if __name__ == "__main__":
    if sys.argv[1:] == ["--search"]:
        search()
    else:
        print_rows()
