#!/usr/bin/env python3
"""Rows where scaling down by a power of ten must divide, bit for bit.

Models number reading (SDbl: Val's digits, FPower10, the store to a Double) and FloatToDecimal
in exact rational arithmetic, once with FPower10 dividing by its table entries and once with it
multiplying by the Extended nearest each reciprocal. The rows printed are inputs where the two
give another Double or another digit string; the tables in sdbl_test.cpp and
float_to_decimal_test.cpp hold them.

    python3 derive_division_rows.py            # the rows of the tables, derived
    python3 derive_division_rows.py --search   # more candidates, from a seeded random search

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
    """The table entries that scale by 10^|n|, in their order, and the names of the steps."""
    m = abs(n)
    entries, names = [P[m % 32]], [f"P[{m % 32}]"]
    if (m // 32) % 16:
        entries.append(Q[(m // 32) % 16])
        names.append(f"Q[{(m // 32) % 16}]")
    if m // 512:
        entries.append(R[m // 512])
        names.append(f"R[{m // 512}]")
    return entries, ", ".join(names)


def fpower10(x, n, reciprocal=False):
    """FPower10 for 0 < |n| < 5120; with reciprocal, n < 0 multiplies by ext(1/entry)."""
    entries, _ = steps(n)
    for entry in entries:
        if n > 0:
            x = ext(x * entry)
        elif reciprocal:
            x = ext(x * ext(1 / entry))
        else:
            x = ext(x / entry)
    return x


def read(text, reciprocal=False):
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


def float_to_decimal(v, reciprocal=False):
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
# decimal exponent estimate one too low.
READ_ROWS = [
    "39281026E-18",
    "5333034896503E-13",
    "4494E-182",
    "2350020E-166",
    "9373109" + "0" * 267 + "E-566",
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
    print("// sdbl_test.cpp, SDbl.ReadsTheEdgeCases...")
    for text in READ_ROWS:
        defined, faulty = read(text), read(text, True)
        assert defined != faulty, text
        where = "above" if faulty > defined else "below"
        subnormal = "subnormal; " if defined < 2.0**-1022 else ""
        print(f"{{{cpp_text(text)}, {defined!r}}},  // {subnormal}{steps(text_scale(text))[1]}")
        print(f"    (with a reciprocal: {faulty!r}, the Double {where})")
    print("// float_to_decimal_test.cpp, FloatToDecimal.GivesFifteenDigits...")
    for v in WRITE_ROWS:
        (e, digits), faulty = float_to_decimal(v), float_to_decimal(v, True)
        assert (e, digits) != faulty, v
        low = "; N reaches 10^18" if estimate_low(v) else ""
        print(f'{{{v!r}, false, {e}, "{digits}"}},  // {steps(scale_of_double(v))[1]}{low}')
        print(f'    (with a reciprocal: "{faulty[1]}", E = {faulty[0]})')


def search(tries=100000):
    rng = random.Random(1103)

    def report(what, make, test):
        found = 0
        for _ in range(tries):
            item = make()
            if item is not None and test(item):
                print(what, re.sub("0{20,}", lambda z: f"<{len(z[0])} zeros>", str(item)))
                found += 1
                if found == 4:
                    return

    def differs_read(text):
        return read(text) != read(text, True)

    def digits(lo, hi):
        return rng.randrange(1, 10 ** rng.randint(lo, hi))

    # Texts of up to 19 digits and a negative exponent, by the steps their scaling takes.
    report("read P:", lambda: f"{digits(1, 19)}E-{rng.randint(1, 31)}", differs_read)
    report("read P+Q:", lambda: f"{digits(1, 19)}E-{rng.randint(32, 300)}", differs_read)
    # Just below the least normal Double, where the subnormal grid still keeps most bits.
    report("read subnormal:", lambda: f"{rng.randrange(10**18, 2 * 10**18)}E-326", differs_read)

    # P+Q+R: digits beyond 10^188, so that a scale of 512 or more still leaves a Double.
    def long_text():
        zeros = rng.randint(215, 280)
        return f"{digits(1, 12)}{'0' * zeros}E-{rng.randint(512, zeros + 300)}"

    report("read P+Q+R:", long_text, lambda t: "R" in steps(text_scale(t))[1] and differs_read(t))

    # Doubles whose scaled value lies next to ...499.5 (or ...4995 before the division by ten),
    # where a change of one in N turns D16 from 4 into 5. The estimate is one too low only just
    # above a power of ten, hence the leading 1 there.
    def near_half(lo, hi, top=10):
        def make():
            head = rng.randrange(10**14, top * 10**14) * 10000 + 4995
            power = Fraction(10) ** rng.randint(lo, hi)
            v = float(round_to(Fraction(head, 10**19) * power, DOUBLE))
            return v, steps(scale_of_double(v))[1], "estimate low" if estimate_low(v) else ""

        return make

    def differs_write(item):
        return float_to_decimal(item[0]) != float_to_decimal(item[0], True)

    report("write P:", near_half(19, 49), differs_write)
    report("write P+Q:", near_half(50, 308), differs_write)
    report("write, estimate low:", near_half(19, 308, 2), lambda i: i[2] and differs_write(i))


if __name__ == "__main__":
    if sys.argv[1:] == ["--search"]:
        search()
    else:
        print_rows()
