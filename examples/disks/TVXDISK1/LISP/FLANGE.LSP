;;; FLANGE.LSP - TALVEX piping routine
(defun flange-class (rating)
  (cond ((<= rating 150) "150")
        ((<= rating 300) "300")
        (t "600")))
