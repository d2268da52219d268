  ;; Helpers shared by the component sources; included inside a core module
  ;; that imports its memory. Texts are (pointer, length) pairs.

  ;; Copies `len` bytes from `src` to `dst`; returns dst + len.
  (func $copy (param $dst i32) (param $src i32) (param $len i32) (result i32)
    (memory.copy (local.get $dst) (local.get $src) (local.get $len))
    (i32.add (local.get $dst) (local.get $len)))

  ;; Writes the decimal form of a signed 64-bit number at `dst`; returns the
  ;; end of what it wrote.
  (func $itoa (param $n i64) (param $dst i32) (result i32)
    (local $tmp i32) (local $len i32) (local $i i32)
    (if (i64.lt_s (local.get $n) (i64.const 0))
      (then
        (i32.store8 (local.get $dst) (i32.const 45))
        (local.set $dst (i32.add (local.get $dst) (i32.const 1)))
        (local.set $n (i64.sub (i64.const 0) (local.get $n)))))
    ;; digits backwards into a scratch area at 512
    (local.set $tmp (i32.const 512))
    (loop $digits
      (i32.store8 (i32.add (local.get $tmp) (local.get $len))
        (i32.add (i32.const 48) (i32.wrap_i64 (i64.rem_u (local.get $n) (i64.const 10)))))
      (local.set $len (i32.add (local.get $len) (i32.const 1)))
      (local.set $n (i64.div_u (local.get $n) (i64.const 10)))
      (br_if $digits (i64.ne (local.get $n) (i64.const 0))))
    (loop $reverse
      (local.set $len (i32.sub (local.get $len) (i32.const 1)))
      (i32.store8 (local.get $dst) (i32.load8_u (i32.add (local.get $tmp) (local.get $len))))
      (local.set $dst (i32.add (local.get $dst) (i32.const 1)))
      (br_if $reverse (i32.gt_s (local.get $len) (i32.const 0))))
    (local.get $dst))

  ;; True for the ASCII white space bytes (space, tab, line feed, return).
  (func $is_space (param $c i32) (result i32)
    (i32.or (i32.eq (local.get $c) (i32.const 32))
      (i32.or (i32.eq (local.get $c) (i32.const 9))
        (i32.or (i32.eq (local.get $c) (i32.const 10)) (i32.eq (local.get $c) (i32.const 13))))))

  ;; Offset of the first `needle` in `text`, or -1.
  (func $find (param $text i32) (param $len i32) (param $needle i32) (param $nlen i32) (result i32)
    (local $i i32) (local $j i32)
    (block $none
      (loop $outer
        (br_if $none (i32.gt_s (i32.add (local.get $i) (local.get $nlen)) (local.get $len)))
        (local.set $j (i32.const 0))
        (block $mismatch
          (loop $inner
            (if (i32.ge_u (local.get $j) (local.get $nlen)) (then (return (local.get $i))))
            (br_if $mismatch
              (i32.ne (i32.load8_u (i32.add (local.get $text) (i32.add (local.get $i) (local.get $j))))
                      (i32.load8_u (i32.add (local.get $needle) (local.get $j)))))
            (local.set $j (i32.add (local.get $j) (i32.const 1)))
            (br $inner)))
        (local.set $i (i32.add (local.get $i) (i32.const 1)))
        (br $outer)))
    (i32.const -1))

  ;; Reads a JSON number at `p` (as far as it goes, at most to `end`): an
  ;; optional sign, digits, a fraction and an exponent. "null" and anything
  ;; else that is not a number read as 0.
  (func $parse_number (param $p i32) (param $end i32) (result f64)
    (local $c i32) (local $neg i32) (local $value f64) (local $scale f64)
    (local $exp i32) (local $eneg i32)
    (if (i32.and (i32.lt_u (local.get $p) (local.get $end))
                 (i32.eq (i32.load8_u (local.get $p)) (i32.const 45)))
      (then (local.set $neg (i32.const 1)) (local.set $p (i32.add (local.get $p) (i32.const 1)))))
    (block $int_done
      (loop $int
        (br_if $int_done (i32.ge_u (local.get $p) (local.get $end)))
        (local.set $c (i32.sub (i32.load8_u (local.get $p)) (i32.const 48)))
        (br_if $int_done (i32.gt_u (local.get $c) (i32.const 9)))
        (local.set $value (f64.add (f64.mul (local.get $value) (f64.const 10))
                                   (f64.convert_i32_u (local.get $c))))
        (local.set $p (i32.add (local.get $p) (i32.const 1)))
        (br $int)))
    (if (i32.and (i32.lt_u (local.get $p) (local.get $end))
                 (i32.eq (i32.load8_u (local.get $p)) (i32.const 46)))
      (then
        (local.set $p (i32.add (local.get $p) (i32.const 1)))
        (local.set $scale (f64.const 0.1))
        (block $frac_done
          (loop $frac
            (br_if $frac_done (i32.ge_u (local.get $p) (local.get $end)))
            (local.set $c (i32.sub (i32.load8_u (local.get $p)) (i32.const 48)))
            (br_if $frac_done (i32.gt_u (local.get $c) (i32.const 9)))
            (local.set $value (f64.add (local.get $value)
                                       (f64.mul (local.get $scale) (f64.convert_i32_u (local.get $c)))))
            (local.set $scale (f64.mul (local.get $scale) (f64.const 0.1)))
            (local.set $p (i32.add (local.get $p) (i32.const 1)))
            (br $frac)))))
    (if (i32.and (i32.lt_u (local.get $p) (local.get $end))
                 (i32.eq (i32.or (i32.load8_u (local.get $p)) (i32.const 32)) (i32.const 101)))
      (then
        (local.set $p (i32.add (local.get $p) (i32.const 1)))
        (if (i32.lt_u (local.get $p) (local.get $end))
          (then
            (local.set $c (i32.load8_u (local.get $p)))
            (if (i32.eq (local.get $c) (i32.const 45))
              (then (local.set $eneg (i32.const 1)) (local.set $p (i32.add (local.get $p) (i32.const 1))))
              (else (if (i32.eq (local.get $c) (i32.const 43))
                (then (local.set $p (i32.add (local.get $p) (i32.const 1)))))))))
        (block $exp_done
          (loop $exp_digits
            (br_if $exp_done (i32.ge_u (local.get $p) (local.get $end)))
            (local.set $c (i32.sub (i32.load8_u (local.get $p)) (i32.const 48)))
            (br_if $exp_done (i32.gt_u (local.get $c) (i32.const 9)))
            (local.set $exp (i32.add (i32.mul (local.get $exp) (i32.const 10)) (local.get $c)))
            (br_if $exp_done (i32.gt_u (local.get $exp) (i32.const 400)))
            (local.set $p (i32.add (local.get $p) (i32.const 1)))
            (br $exp_digits)))
        (block $scaled
          (loop $scale_loop
            (br_if $scaled (i32.eqz (local.get $exp)))
            (local.set $value (if (result f64) (local.get $eneg)
              (then (f64.div (local.get $value) (f64.const 10)))
              (else (f64.mul (local.get $value) (f64.const 10)))))
            (local.set $exp (i32.sub (local.get $exp) (i32.const 1)))
            (br $scale_loop)))))
    (if (result f64) (local.get $neg)
      (then (f64.neg (local.get $value)))
      (else (local.get $value))))

  ;; Writes `text` as the inside of a JSON string at `dst` (quote, backslash
  ;; and control characters escaped); returns the end.
  (func $escape (param $dst i32) (param $src i32) (param $len i32) (result i32)
    (local $end i32) (local $c i32)
    (local.set $end (i32.add (local.get $src) (local.get $len)))
    (block $done
      (loop $each
        (br_if $done (i32.ge_u (local.get $src) (local.get $end)))
        (local.set $c (i32.load8_u (local.get $src)))
        (if (i32.or (i32.eq (local.get $c) (i32.const 34)) (i32.eq (local.get $c) (i32.const 92)))
          (then
            (i32.store8 (local.get $dst) (i32.const 92))
            (i32.store8 offset=1 (local.get $dst) (local.get $c))
            (local.set $dst (i32.add (local.get $dst) (i32.const 2))))
          (else (if (i32.lt_u (local.get $c) (i32.const 32))
            (then
              ;; \u00XX
              (i32.store (local.get $dst) (i32.const 0x3030755C))
              (i32.store8 offset=4 (local.get $dst)
                (i32.add (i32.const 48) (i32.shr_u (local.get $c) (i32.const 4))))
              (i32.store8 offset=5 (local.get $dst)
                (i32.load8_u offset=0 (i32.add (i32.const 480) (i32.and (local.get $c) (i32.const 15)))))
              (local.set $dst (i32.add (local.get $dst) (i32.const 6))))
            (else
              (i32.store8 (local.get $dst) (local.get $c))
              (local.set $dst (i32.add (local.get $dst) (i32.const 1)))))))
        (local.set $src (i32.add (local.get $src) (i32.const 1)))
        (br $each)))
    (local.get $dst))

  ;; Hex digits for $escape.
  (data (i32.const 480) "0123456789abcdef")

  ;; Sets the run's ok (tag 0) or error (tag 1) result to the text from
  ;; `start` to `end` and returns the result's address.
  (func $answer (param $tag i32) (param $start i32) (param $end i32) (result i32)
    (i32.store8 (i32.const 0) (local.get $tag))
    (i32.store (i32.const 4) (local.get $start))
    (i32.store (i32.const 8) (i32.sub (local.get $end) (local.get $start)))
    (i32.const 0))
